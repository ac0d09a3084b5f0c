// Compression ratio and speed of the PalmDOC compressor, and decoding speed
// of UnCompress, on the almanac's own text: every file under
// resources/almanac/ (or the folder in $TAVRELON_BENCH_TEXT), cut into
// documents of 12,000 bytes, the size of the longest lessons.
//
//   build/release/bench/palmdoc_bench
//
// The "ratio" counter is compressed bytes / original bytes over all documents.
//
// BM_UnCompressLessons decodes every lesson of the built-in almanac as
// LoadLesson does (a new buffer each, released after); BM_InflateLessons
// does the same with zlib's inflate over the same lessons compressed at
// zlib's default level, one stream reset between lessons, so the library
// the desktop would offer instead is measured at its best.
// BM_LibdeflateLessons does the same with libdeflate, the fastest maintained
// inflater: the lessons compressed as raw deflate at its default level, one
// decompressor for them all, each lesson into a new buffer.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "common/palmdoc.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "store/lesson_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads every regular file under the folder, joins their bytes into one buffer and cuts that
// buffer into whole 12,000-byte documents. A tail shorter than that is dropped: 30,500 bytes give
// two documents and 6,500 bytes go unused. A folder that cannot be read yields no documents, which
// both cases turn into a skip.
std::vector<Bytes> LoadDocuments() {
    const char* env = std::getenv("TAVRELON_BENCH_TEXT");
    // With no $TAVRELON_BENCH_TEXT, the folder is the one the build passes in
    // TAVRELON_ALMANAC_SOURCES.
    const std::filesystem::path folder = env != nullptr ? env : TAVRELON_ALMANAC_SOURCES;
    Bytes all;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error_code form of the iterator does not throw when the folder is missing; the loop then
    // sees no entries.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Directory order is unspecified, so the paths are sorted to cut the same documents on every
    // run and machine.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<Bytes> docs;
    constexpr size_t kDocument = 12000;
    // The test is at + kDocument <= size, so only full documents are taken and every document
    // compresses from the same length.
    for (size_t at = 0; at + kDocument <= all.size(); at += kDocument) {
        docs.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                          all.begin() + static_cast<std::ptrdiff_t>(at + kDocument));
    }
    return docs;
}

const std::vector<Bytes>& Documents() {
    // A function-local static loads the text once, on the first case that asks for it, so reading
    // files is never inside a timed loop.
    static const std::vector<Bytes> docs = LoadDocuments();
    return docs;
}

void BM_Compress(benchmark::State& state) {
    const auto& docs = Documents();
    if (docs.empty()) {
        state.SkipWithError("no text found under resources/almanac");
        return;
    }
    // in and out add up over every iteration, so the ratio is over all passes; each pass packs the
    // same documents, so it equals one pass's ratio.
    size_t in = 0, out = 0;
    for (auto _ : state) {
        for (const Bytes& d : docs) {
            // The packed vector is built and freed per document inside the timing, so the
            // compressor's allocation counts in its speed.
            const Bytes packed = tav::tools::PalmDocCompress(d.data(), d.size());
            in += d.size();
            out += packed.size();
            benchmark::DoNotOptimize(packed.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(in));
    state.counters["ratio"] = static_cast<double>(out) / static_cast<double>(in);
    state.counters["documents"] = static_cast<double>(docs.size());
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);

void BM_UnCompress(benchmark::State& state) {
    const auto& docs = Documents();
    if (docs.empty()) {
        state.SkipWithError("no text found under resources/almanac");
        return;
    }
    // Everything is compressed before timing, so the loop measures decoding alone.
    std::vector<Bytes> packed;
    for (const Bytes& d : docs)
        packed.push_back(tav::tools::PalmDocCompress(d.data(), d.size()));
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < docs.size(); ++i) {
            int32_t code = 0;
            // UnCompress is given the packed length and the length the document must decode to;
            // the new buffer it returns is released at once, as LoadLesson's caller would release
            // it.
            uint8_t* doc =
                tav::UnCompress(packed[i].data(), static_cast<uint32_t>(packed[i].size()),
                                static_cast<uint32_t>(docs[i].size()), &code);
            benchmark::DoNotOptimize(doc);
            tav::Free(doc);
            bytes += docs[i].size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_UnCompress)->Unit(benchmark::kMillisecond);

// A lesson as the pack holds it, and as zlib would hold it.
struct Lesson {
    const uint8_t* packed;  // the PalmDOC bytes of the resource, in the pack
    uint32_t packedSize;
    uint32_t size;  // decoded
    // A zlib-wrapped stream from compress2, the form that an inflateInit stream expects.
    Bytes deflated;
    Bytes rawDeflated;  // libdeflate's raw deflate stream
};

const std::vector<Lesson>& Lessons() {
    // Built once, on first use. A failure for any lesson returns an empty list, so all three
    // lesson cases skip together rather than time part of the almanac.
    static const std::vector<Lesson> lessons = [] {
        std::vector<Lesson> out;
        std::string message;
        if (tav::InstallAlmanac(nullptr, tav::EmbeddedAlmanac(), &message) != 0) {
            std::fprintf(stderr, "palmdoc_bench: %s\n", message.c_str());
            return out;
        }
        for (int32_t n = tav::kFirstLesson; n <= tav::kLastLesson; ++n) {
            tav::ResourceData data{};
            uint32_t size = 0;
            // The decoded text is used only as input for the two deflate encoders.
            tav::Owned<uint8_t> text(tav::LoadLesson(n, nullptr, &size));
            // Lesson n's resource is looked up under id 1000 + n, so Psalm 119 is resource 1119.
            if (text == nullptr ||
                tav::gPlatform.resources->FindData(static_cast<uint16_t>(1000 + n), &data) !=
                    tav::kResourceFound)
                return std::vector<Lesson>();
            // Both sizes are big-endian 16-bit header fields. The packed size is clamped to the
            // bytes after the header: a header claiming 5,000 with 4,000 bytes after it gives
            // 4,000.
            const uint32_t decoded = tav::ReadBigEndian16(data.bytes + 8);
            const uint32_t packedSize = std::min<uint32_t>(tav::ReadBigEndian16(data.bytes + 6),
                                                           data.size - tav::kResourceHeaderSize);
            // compressBound is the worst case; compress2 writes the real length back into
            // deflatedSize, and the vector is then cut to it.
            uLongf deflatedSize = compressBound(decoded);
            Bytes deflated(deflatedSize);
            if (compress2(deflated.data(), &deflatedSize, text.get(), decoded,
                          Z_DEFAULT_COMPRESSION) != Z_OK)
                return std::vector<Lesson>();
            deflated.resize(deflatedSize);
            // Level 6 is libdeflate's default level, matching zlib's default level above.
            libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
            if (compressor == nullptr)
                return std::vector<Lesson>();
            Bytes raw(libdeflate_deflate_compress_bound(compressor, decoded));
            // A return of 0 means the stream did not fit, which leaves raw empty and fails the
            // whole list.
            raw.resize(libdeflate_deflate_compress(compressor, text.get(), decoded, raw.data(),
                                                   raw.size()));
            libdeflate_free_compressor(compressor);
            if (raw.empty())
                return std::vector<Lesson>();
            // packed points into the installed pack rather than a copy, so decoding reads the same
            // bytes LoadLesson reads.
            out.push_back(Lesson{data.bytes + tav::kResourceHeaderSize, packedSize, decoded,
                                 std::move(deflated), std::move(raw)});
        }
        return out;
    }();
    return lessons;
}

void BM_UnCompressLessons(benchmark::State& state) {
    const auto& lessons = Lessons();
    if (lessons.empty()) {
        state.SkipWithError("the built-in almanac could not be read");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Lesson& lesson : lessons) {
            int32_t code = 0;
            // One new buffer per lesson, released after, as LoadLesson does it; the allocation is
            // part of the time.
            uint8_t* doc = tav::UnCompress(lesson.packed, lesson.packedSize, lesson.size, &code);
            benchmark::DoNotOptimize(doc);
            tav::Free(doc);
            bytes += lesson.size;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["lessons"] = static_cast<double>(lessons.size());
}
BENCHMARK(BM_UnCompressLessons)->Unit(benchmark::kMillisecond);

void BM_InflateLessons(benchmark::State& state) {
    const auto& lessons = Lessons();
    // A single stream serves every lesson; inflateReset keeps its window and tables, so
    // inflateInit's setup is paid once, outside the timing.
    z_stream stream{};
    if (lessons.empty() || inflateInit(&stream) != Z_OK) {
        state.SkipWithError("the built-in almanac could not be read");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Lesson& lesson : lessons) {
            // malloc per lesson matches UnCompress's new buffer, so the allocators compared do the
            // same work.
            auto* doc = static_cast<uint8_t*>(std::malloc(lesson.size));
            inflateReset(&stream);
            stream.next_in = const_cast<Bytef*>(lesson.deflated.data());
            stream.avail_in = static_cast<uInt>(lesson.deflated.size());
            stream.next_out = doc;
            stream.avail_out = lesson.size;
            // The whole input and an output of exactly the decoded size go in one Z_FINISH call;
            // any result but Z_STREAM_END ends the case after freeing the buffer and the stream.
            if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
                std::free(doc);
                state.SkipWithError("inflate failed");
                inflateEnd(&stream);
                return;
            }
            benchmark::DoNotOptimize(doc);
            std::free(doc);
            bytes += lesson.size;
        }
    }
    inflateEnd(&stream);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["lessons"] = static_cast<double>(lessons.size());
}
BENCHMARK(BM_InflateLessons)->Unit(benchmark::kMillisecond);

void BM_LibdeflateLessons(benchmark::State& state) {
    const auto& lessons = Lessons();
    // One decompressor is reused for every lesson and iteration, its allocation kept out of the
    // timing.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (lessons.empty() || decompressor == nullptr) {
        libdeflate_free_decompressor(decompressor);
        state.SkipWithError("the built-in almanac could not be read");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Lesson& lesson : lessons) {
            auto* doc = static_cast<uint8_t*>(std::malloc(lesson.size));
            // With no actual-length pointer, libdeflate succeeds only when the stream decodes to
            // exactly lesson.size bytes.
            if (libdeflate_deflate_decompress(decompressor, lesson.rawDeflated.data(),
                                              lesson.rawDeflated.size(), doc, lesson.size,
                                              nullptr) != LIBDEFLATE_SUCCESS) {
                std::free(doc);
                state.SkipWithError("libdeflate failed");
                libdeflate_free_decompressor(decompressor);
                return;
            }
            benchmark::DoNotOptimize(doc);
            std::free(doc);
            bytes += lesson.size;
        }
    }
    libdeflate_free_decompressor(decompressor);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["lessons"] = static_cast<double>(lessons.size());
}
BENCHMARK(BM_LibdeflateLessons)->Unit(benchmark::kMillisecond);

}  // namespace

// The library's main runs the registered cases; the lesson cases install the almanac on their
// first call to Lessons.
BENCHMARK_MAIN();
