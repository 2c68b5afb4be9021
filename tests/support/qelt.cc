/*
 * Gives each test its own copy of the built qelt and builds the text qelt is expected to print.
 * Runs default to the copy's directory as their working directory, so files the program writes
 * land beside it. Every line the text helpers build ends with \r\n. Masked puts XXXXXXXX in place
 * of the eight characters after " bei " in each exception report, so expected and actual output
 * can be compared.
 */
#include "qelt.h"

#include <sys/stat.h>

ProgramDir::ProgramDir() : program_(dir_.File("qelt")) {
  // The binary is copied rather than run in place, so each test has a private directory holding
  // the program.
  WriteFile(program_, ReadFile(QELT_BINARY));
  chmod(program_.c_str(), 0755);
}

ProcessResult ProgramDir::Run(ProcessOptions options) const {
  if (options.working_directory.empty()) options.working_directory = dir_.path();
  return RunProcess(program_, options);
}

ProcessResult ProgramDir::Run(const std::vector<std::string>& arguments) const {
  ProcessOptions options;
  options.arguments = arguments;
  return Run(options);
}

std::string FakeClientDir() { return FAKECLIENT_DIR; }
std::string FakeClientLackingFetchDir() { return FAKECLIENT_LACKING_FETCH_DIR; }
std::string FakeClientPre6Dir() { return FAKECLIENT_PRE6_DIR; }

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Banner() {
  return Lines({"", "QELT - Varnel", "qelt - one SQL statement, its rows as text", ""});
}

std::string Head(const std::string& database, const std::string& user, const std::string& password,
                 const std::string& sql) {
  // The password shows as one star per byte, so only its length appears.
  return Banner() + Lines({"* Parameter: \"" + database + "\" \"" + user + "\" \"" +
                               std::string(password.size(), '*') + "\"",
                           "* SQL-Command: \"" + sql + "\""});
}

std::string InitLines() {
  return Lines({"> Init IBDatabase", "> Init Transaction", "> Init SQL-Engine"});
}

std::string SqlEcho(const std::string& sql_text) {
  std::string rule(79, '-');
  return Lines({"> Running SQL Command:", rule, sql_text, rule});
}

std::string Report(const std::string& kind, const std::string& message, const std::string& module) {
  // A period is added unless the message is empty or already ends with one. The report's first
  // line ends with \n alone, the last with \r\n.
  std::string period = !message.empty() && message.back() != '.' ? "." : "";
  return "Exception " + kind + " in Modul " + module + " bei XXXXXXXX.\n" + message + period +
         "\r\n";
}

std::string Masked(std::string output) {
  const std::string marker = " bei ";
  for (size_t at = output.find("Exception "); at != std::string::npos;
       at = output.find("Exception ", at + 1)) {
    size_t bei = output.find(marker, at);
    // Stops when fewer than eight characters follow the marker. Otherwise each report is masked,
    // so "bei 12345678." becomes "bei XXXXXXXX.".
    if (bei == std::string::npos || bei + marker.size() + 8 > output.size()) break;
    output.replace(bei + marker.size(), 8, "XXXXXXXX");
  }
  return output;
}
