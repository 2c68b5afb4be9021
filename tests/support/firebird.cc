/*
 * Makes and queries Firebird databases by piping SQL text into the console tool, which gets
 * SYSDBA's name and password through its environment. Each helper that runs the tool throws when
 * the tool exits nonzero, and the message carries the tool's output. The last two helpers only
 * build text for such SQL and run nothing.
 */
#include "firebird.h"

#include <cstdlib>
#include <stdexcept>

#include "process.h"

namespace {

ProcessResult RunIsql(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& password = "masterkey") {
  ProcessOptions options;
  options.arguments = arguments;
  options.input = input;
  options.environment = {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", password}};
  return RunProcess("/usr/bin/isql-fb", options);
}

}  // namespace

void CreateDatabase(const std::string& path, const std::string& script, int dialect,
                    const std::string& character_set) {
  // AUTODDL ON commits each definition as it runs, so the script's later statements can use its
  // tables. The closing COMMIT keeps the script's data.
  std::string input = "SET WARNINGS OFF;\nSET SQL DIALECT " + std::to_string(dialect) +
                      ";\nCREATE DATABASE '" + path + "' USER 'SYSDBA' DEFAULT CHARACTER SET " +
                      character_set + ";\nSET AUTODDL ON;\n" + script + "\nCOMMIT;\n";
  ProcessResult r = RunIsql({"-q", "-b", "-e"}, input);
  if (r.exit_status != 0) {
    throw std::runtime_error("creating " + path + " failed:\n" + r.output + r.error_output);
  }
}

std::string Isql(const std::string& path, const std::string& sql, const std::string& password) {
  ProcessResult r = RunIsql({"-q", "-b", path}, sql + "\n", password);
  if (r.exit_status != 0) throw std::runtime_error("isql failed:\n" + r.output + r.error_output);
  return r.output;
}

std::string QueryValue(const std::string& path, const std::string& sql,
                       const std::string& password) {
  std::string out = Isql(path, "SET LIST ON;\n" + sql + ";", password);
  // SET LIST prints "NAME   value".
  size_t start = out.find_first_not_of(" \r\n");
  if (start == std::string::npos) return "";
  size_t gap = out.find(' ', start);
  size_t value = out.find_first_not_of(' ', gap);
  size_t end = out.find_first_of("\r\n", value);
  return out.substr(value, end - value);
}

std::string ServerPassword() {
  const char* password = std::getenv("QELT_SERVER_PASSWORD");
  return password ? password : "";
}

void CreateServerDatabase(const std::string& path, const std::string& script) {
  CreateDatabase(path, script);
  const std::string command = "chown firebird:firebird '" + path + "'";
  // The owner change runs through the shell and needs the right to change owners. A failure throws
  // instead of leaving a file the server can't open.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("can't hand over " + path);
}

std::string FirebirdText(const std::optional<std::string>& value) {
  if (!value) return "NULL";
  std::string expression;
  std::string run;
  // Joins the parts with SQL's concatenation operator.
  auto add = [&](const std::string& part) {
    expression += (expression.empty() ? "" : " || ") + part;
  };
  for (unsigned char byte : *value) {
    if (byte >= 32 && byte < 127) {
      // Printable ASCII bytes gather into one quoted run, with each quote doubled.
      run += byte == '\'' ? "''" : std::string(1, static_cast<char>(byte));
      continue;
    }
    if (!run.empty()) add("'" + run + "'");
    run.clear();
    add("ASCII_CHAR(" + std::to_string(byte) + ")");
  }
  // This closes a trailing run, and an empty value gives the empty literal ''. For a'b followed by
  // a newline, the result is 'a''b' || ASCII_CHAR(10).
  if (!run.empty() || expression.empty()) add("'" + run + "'");
  return expression;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    // The high nibble comes first: byte 0x4f gives 4f.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}
