#include "export/result_file.h"

#include "export/result_lines.h"
#include "export/row_text.h"
#include "base/console.h"
#include "base/errors.h"
#include "platform/platform.h"

namespace {

std::string ResultPath(const std::string& program_directory) {
  return platform::ReadProfileString(program_directory + "qelt.ini", "SELECT", "OutFile",
                                     program_directory + "qeltresult.txt");
}

}  // namespace

void ExportResult(Query& query, int rows, const std::string& program_directory,
                  const FormatSettings& settings, const OutputSettings& output) {
  ConsoleLine("> Writing Result to: \"" + ResultPath(program_directory) + "\"");

  RowFormatter formatter(settings, output);
  std::vector<std::string> content =
      FormResultLines(query, static_cast<size_t>(rows), formatter);
  if (output.header) {
    std::string header;
    formatter.AppendHeader(query, &header);
    content.insert(content.begin(), header + "\r\n");
  }

  // The path is looked up again: this value is the one written to.
  WriteResultFile(ResultPath(program_directory), content);
}

void WriteResultFile(const std::string& path, const std::vector<std::string>& content) {
  platform::ReplacementFile file;
  if (!file.Create(path)) throw EFCreateError("Datei " + path + " kann nicht erstellt werden");
  for (const std::string& block : content) {
    if (!file.Write(block.data(), block.size())) throw EWriteError("Stream-Write-Fehler");
  }
  if (!file.Commit()) throw EWriteError("Stream-Write-Fehler");
}
