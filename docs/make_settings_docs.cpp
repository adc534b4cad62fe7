// Writes the settings' parts of the manual pages and the README, made from the settings table:
// into FOLDER, each document with its parts as they must be (what the docs test compares with the
// committed ones), or with --update into the source folder itself.
//   make_settings_docs SOURCE_FOLDER OUTPUT_FOLDER
//   make_settings_docs --update SOURCE_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "docs/settings_docs.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), {}};
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file.flush())
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  const bool update = argc == 3 && std::string_view(argv[1]) == "--update";
  if (argc != 3) {
    std::cerr
        << "usage: make_settings_docs SOURCE_FOLDER OUTPUT_FOLDER, or --update SOURCE_FOLDER\n";
    return 2;
  }
  const std::filesystem::path source = update ? argv[2] : argv[1];
  const std::filesystem::path output = argv[2];  // the source folder itself with --update
  try {
    std::map<std::string, std::string> documents;
    for (const docs::MadePart& part : docs::MadeParts()) {
      if (!documents.contains(part.file))
        documents[part.file] = Read(source / part.file);
      documents[part.file] = docs::WithPart(documents[part.file], part);
    }
    for (const auto& [file, text] : documents)
      Write(output / file, text);
  } catch (const std::exception& error) {
    std::cerr << "make_settings_docs: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
