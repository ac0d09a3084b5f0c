// The almanac's source format, compiled into the document and outline
// formats that the reader loads. docs/almanac-format.md is the reference;
// in short, one record per line:
//
//   text hebrew right hang=1 gap | א מזמור לדוד
//   rule centre width=60% gap
//   entry lesson=23 level=2 mark | פרק כ"ג
//
// Text is UTF-8 in reading order. Hebrew runs and outline text are put into
// display order with FriBidi (right-to-left paragraph, mirrored brackets)
// and their letters into the LetterForm bytes; everything else is stored as
// Latin-1 bytes. What cannot be stored is an error that names the character
// and its position; nothing is ever dropped or truncated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav::tools {

struct SourceError {
    std::string file;
    uint32_t line;    // 1-based; 0 for a problem of the whole file
    uint32_t column;  // 1-based, counted in characters; 0 with line 0
    std::string message;
};

// "FILE:LINE:COLUMN: message", or "FILE: message" for a whole-file problem.
std::string FormatSourceError(const SourceError& error);

// Compiles a lesson source into document bytes (without the final 0 that the
// loader appends). Returns true when there was no error; otherwise appends
// every error found to *errors and leaves *document unspecified.
bool CompileLessonSource(const std::string& file, const std::string& text,
                         std::vector<uint8_t>* document, std::vector<SourceError>* errors);

// Compiles the outline source into an IndexDocument, ending with the
// five-byte end record. Same contract as CompileLessonSource.
bool CompileOutlineSource(const std::string& file, const std::string& text,
                          std::vector<uint8_t>* document, std::vector<SourceError>* errors);

}  // namespace tav::tools
