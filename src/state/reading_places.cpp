/*
 * Keeps two fixed-size records for the reader: the latest document offset in each of up to
 * kPlacesKept lessons, most recent first, and a back-and-forward list of up to kVisitsKept
 * lessons. RememberPlace moves a lesson to the front, PlaceOf looks it up, and EncodePlaces and
 * DecodePlaces turn the places into four-byte little-endian entries and back. RecordVisit, VisitAt
 * and StepVisit share the count and current index of VisitHistory; lesson 0 is never recorded, so
 * VisitAt can use 0 to mean no lesson.
 */
#include "state/reading_places.h"

#include "store/lesson_store.h"

namespace tav {
void RememberPlace(ReadingPlaces* places, uint16_t lesson, uint16_t offset) {
    if (!IsLessonNumber(lesson))
        return;
    // Its old entry (or, when full, the oldest) makes room at the front.
    int32_t from = places->count < kPlacesKept ? places->count : kPlacesKept - 1;
    // A lesson already kept moves from where it is; a new one goes to slot count while there is
    // room, or overwrites the last, oldest slot when all are used.
    for (int32_t i = 0; i < places->count; ++i) {
        if (places->places[i].lesson == lesson) {
            from = i;
            break;
        }
    }
    // Only a new entry in a list with room grows the count; a moved or overwriting entry leaves it
    // as it is.
    if (from == places->count)
        ++places->count;
    // Shifting entries 0..from-1 one slot back opens slot 0; with the lesson at index 3, entries
    // 0..2 move to 1..3.
    for (int32_t i = from; i > 0; --i)
        places->places[i] = places->places[i - 1];
    places->places[0] = LessonPlace{lesson, offset};
}

int32_t PlaceOf(const ReadingPlaces& places, uint16_t lesson) {
    for (int32_t i = 0; i < places.count && i < kPlacesKept; ++i) {
        if (places.places[i].lesson == lesson)
            return places.places[i].offset;
    }
    return -1;
}

size_t EncodePlaces(const ReadingPlaces& places, uint8_t* out, size_t capacity) {
    size_t written = 0;
    for (int32_t i = 0; i < places.count && i < kPlacesKept; ++i) {
        // Only whole entries are written: with capacity 10, two entries (8 bytes) go out and the
        // rest are dropped.
        if (written + kPlaceBytes > capacity)
            break;
        const LessonPlace& p = places.places[i];
        out[written++] = static_cast<uint8_t>(p.lesson);
        out[written++] = static_cast<uint8_t>(p.lesson >> 8);
        out[written++] = static_cast<uint8_t>(p.offset);
        out[written++] = static_cast<uint8_t>(p.offset >> 8);
    }
    return written;
}

void DecodePlaces(const uint8_t* bytes, size_t size, ReadingPlaces* places) {
    *places = ReadingPlaces{};
    if (bytes == nullptr)
        return;
    for (size_t at = 0; at + kPlaceBytes <= size && places->count < kPlacesKept;
         at += kPlaceBytes) {
        const auto lesson = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        const auto offset = static_cast<uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
        // PlaceOf over the entries decoded so far spots a repeated lesson, so only its first, most
        // recent entry is kept.
        if (!IsLessonNumber(lesson) || PlaceOf(*places, lesson) >= 0)
            continue;
        places->places[places->count++] = LessonPlace{lesson, offset};
    }
}

void RecordVisit(VisitHistory* history, uint16_t lesson) {
    if (!IsLessonNumber(lesson))
        return;
    if (history->count > 0 && history->lessons[history->current] == lesson)
        return;
    // What lay ahead of the lesson shown is left behind.
    history->count = history->count > 0 ? history->current + 1 : 0;
    // When full, the visit at index 0 is dropped by shifting the rest down; current is then set
    // from count below.
    if (history->count == kVisitsKept) {
        for (int32_t i = 1; i < kVisitsKept; ++i)
            history->lessons[i - 1] = history->lessons[i];
        --history->count;
    }
    history->lessons[history->count] = lesson;
    history->current = history->count;
    ++history->count;
}

uint16_t VisitAt(const VisitHistory& history, int32_t step) {
    const int32_t at = history.current + step;
    if (history.count <= 0 || at < 0 || at >= history.count)
        return 0;
    return history.lessons[at];
}

bool StepVisit(VisitHistory* history, int32_t step) {
    // VisitAt gives 0 for any step outside the history, and a recorded lesson is never 0, so 0
    // alone means no move.
    if (VisitAt(*history, step) == 0)
        return false;
    history->current += step;
    return true;
}

}  // namespace tav
