// The search pattern and the matcher that finds it in one document.
//
// A pattern holds at most 33 bytes and a 0, compared one to one with stored
// lesson bytes (LetterForm letters, spaces, other characters). Two bytes are
// wildcards unless they are the pattern's last byte, which is always literal:
//   '?'  any one byte
//   '*'  any run of bytes within the same record, possibly empty
// The part before a '*' is matched like a pattern of its own (its own last
// byte literal), so a pattern that begins with '*' matches nothing.
//
// Matching runs from a start position toward the record's first byte: for a
// HebrewRun, stored in display order, that is reading order. The part after
// the last '*' is matched at its nearest position at or before the start,
// each part before a '*' at its nearest position before the part after it,
// so every '*' spans as few bytes as it can. A match never spans two records.
//
// Cost: the last pattern byte is looked for first (memrchr, many bytes at a
// time) and the rest compared
// backwards only where it occurs; a '*' ends the scan of its part either way,
// so a search costs at most (text length) x (pattern length) comparisons.
// Nothing is cached between searches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/result.h"

namespace tav {

// The search pattern: at most 33 LetterForm bytes and a 0.
constexpr int kSearchPatternSize = 34;

// The most bytes a pattern holds before its 0.
constexpr int32_t kMaxPatternLength = kSearchPatternSize - 1;

// Makes `pattern` from typed text (0-terminated UTF-16, at most 33 units):
// a unit from letterBase to letterBase + 26 becomes its LetterForm letter
// (0x61 + (unit - letterBase)), any other unit its low 8 bits; a run of
// spaces becomes one space. The order stays as typed. A unit whose low
// byte is 0 (outside the letters) ends the pattern there. Units past the
// 33rd are never copied.
void PatternFromText(const char16_t* text, int32_t letterBase,
                     uint8_t (&pattern)[kSearchPatternSize]);

// Which records a pattern may match, by the letters it holds. Letters are
// stored as the same bytes in both scripts, so the bytes alone cannot tell.
enum class PatternScript : uint8_t {
    kEveryRecord = 0,  // no letters (digits, punctuation, spaces, wildcards)
    kHebrew = 1,       // Hebrew letters: HebrewRun records only
    kLatin = 2,        // Latin letters: records outside HebrewRuns, case folded
    kNowhere = 3,      // letters of both scripts: no record can hold it
};

// A Hebrew letter as a reader types or pastes it: U+05D0..U+05EA.
constexpr bool IsHebrewLetterUnit(char16_t unit) {
    return unit >= 0x05D0 && unit <= 0x05EA;
}

// Makes `pattern` and `*script` from text in reading order (at most 33
// units, 0-terminated), as typed on a keyboard, pasted, or built with the
// on-screen keyboard: Hebrew letters are U+05D0..U+05EA (their points and
// accents, U+0591..U+05C7, are dropped), Latin letters are kept in lower
// case. A Hebrew pattern is turned around (brackets mirrored) into the
// display order in which HebrewRuns are stored. Returns kOk, or kNoMemory
// (pattern and script untouched).
int32_t PatternFromReadingText(const char16_t* text, uint8_t (&pattern)[kSearchPatternSize],
                               PatternScript* script);

// The reading-order text of a pattern (the inverse of PatternFromReadingText,
// with Hebrew letters as U+05D0..U+05EA) into `text`, 0-terminated. Returns
// kOk or kNoMemory.
int32_t ReadingTextFromPattern(const uint8_t* pattern, PatternScript script,
                               char16_t (&text)[kSearchPatternSize]);

// The script of a pattern stored without one (by the earlier version, whose
// box showed every letter byte as Hebrew): bytes 'A'..'Z' can only have been
// typed on a Latin keyboard, so they make it Latin; else any letter byte
// makes it Hebrew.
PatternScript ScriptOfStoredPattern(const uint8_t* pattern);

// Finds `pattern` in the record text that starts at `text`, scanning from
// `scanStart` (inside that text, at most its terminating 0) toward `text`.
// Returns the position of the match's last byte and stores its length in
// bytes in *length (optional out), or returns nullptr (no match; an empty
// pattern never matches). `pattern` is changed while a part before a '*' is
// matched and is always put back before the call returns. With `foldCase`
// the text's 'A'..'Z' compare as 'a'..'z' (the pattern is in lower case).
const uint8_t* MatchBackward(const uint8_t* text, uint8_t* pattern, const uint8_t* scanStart,
                             uint16_t* length, bool foldCase = false);

// Whether a match of `pattern` may lie anywhere in the `size` bytes at
// `bytes` (a whole document's buffer, say), matched as one text: false only
// when no record of a document there can hold a match, since the bytes
// between records can add places but never hide one. It scans the bytes
// many at a time as MatchBackward does, with no walk of the records.
// `pattern` is put back as MatchBackward leaves it.
bool MayMatchIn(const uint8_t* bytes, size_t size, uint8_t* pattern, bool foldCase);

// Searches `document` (ended by an AttributeByte of 0, as LoadLesson leaves
// it) from offset `start`: the record holding `start` from there toward its
// first text byte, then each later record from its last byte; records before
// it are not searched, and a start beyond the document searches nothing.
// Returns the document offset of the match's last byte (never 0: text starts
// at offset 2 or later) and stores its length in *length; returns 0 when
// nothing matched. *status (optional out) receives kOk, or
// kNoMemory when the record list could not be allocated (the search
// then reports no match).
uint16_t SearchInDocument(const uint8_t* document, uint16_t start, uint8_t* pattern,
                          uint16_t* length, int32_t* status = nullptr);

// Where the search that follows a match starting at document offset
// `matchStart` begins: the byte before it, or, when the match starts at its
// record's first text byte, the next record (whose text is then searched
// from its end), so that repeated searches always move on. A matchStart of
// 0 (no match) gives 65535, beyond every document.
uint16_t NextSearchStart(const uint8_t* document, uint16_t matchStart);

}  // namespace tav
