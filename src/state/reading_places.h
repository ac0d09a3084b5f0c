// Where the reader was in each lesson lately, and the lessons visited in
// order for going back and forward, as plain records of fixed size (no
// allocation: a place is remembered even when memory runs out).
//
// A place is the document offset of the text at the top of the view, not a
// row: it stays the same text when the window's width or the reading size
// changes the line breaks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

// Lessons whose places are kept, the most recent first; the oldest goes.
constexpr int32_t kPlacesKept = 32;
// Lessons kept for going back and forward.
constexpr int32_t kVisitsKept = 64;

struct LessonPlace {
    uint16_t lesson;  // 1..163
    uint16_t offset;  // document offset of the text at the top
};

struct ReadingPlaces {
    LessonPlace places[kPlacesKept];  // the most recent first
    int32_t count;
};

// The lessons visited, oldest first; `current` is the one shown (an index
// into `lessons`, meaningful when count > 0).
struct VisitHistory {
    uint16_t lessons[kVisitsKept];
    int32_t count;
    int32_t current;
};

// Remembers `offset` as the place in `lesson` (1..163; others are ignored),
// making it the most recent.
void RememberPlace(ReadingPlaces* places, uint16_t lesson, uint16_t offset);

// The place remembered in `lesson`, or -1 when there is none.
int32_t PlaceOf(const ReadingPlaces& places, uint16_t lesson);

// The stored form: 4 bytes a place (lesson, offset; each 16-bit little
// endian), the most recent first. Writes at most `capacity` bytes and
// returns how many it wrote.
constexpr size_t kPlaceBytes = 4;
constexpr size_t kPlacesStoredSize = kPlacesKept * kPlaceBytes;
size_t EncodePlaces(const ReadingPlaces& places, uint8_t* out, size_t capacity);

// Reads the stored form into *places (replacing what it held): a place
// that names no lesson 1..163, or a lesson named before, is skipped, and
// bytes past kPlacesKept places or a trailing part of a place are ignored,
// so an edited or damaged value never gives more than it can hold.
void DecodePlaces(const uint8_t* bytes, size_t size, ReadingPlaces* places);

// A visit to `lesson` (1..163) from the one shown: the lessons ahead of
// the current one are dropped (as a browser does), and the oldest goes
// when the history is full. A visit to the lesson shown changes nothing.
void RecordVisit(VisitHistory* history, uint16_t lesson);

// The lesson one step back (-1) or forward (+1) from the current one, or
// 0 when there is none that way. Moves nothing.
uint16_t VisitAt(const VisitHistory& history, int32_t step);

// Moves the current visit one step back (-1) or forward (+1); false when
// there is none that way.
bool StepVisit(VisitHistory* history, int32_t step);

}  // namespace tav
