// Compression ratio and speed of the PalmDOC compressor, and decoding speed
// of UnCompress, on the almanac's own text: every file under
// resources/almanac/ (or the folder in $TAVRELON_BENCH_TEXT), cut into
// documents of 12,000 bytes, the size of the longest lessons.
//
//   build/release/bench/palmdoc_bench
//
// The "ratio" counter is compressed bytes / original bytes over all documents.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/palmdoc.h"
#include "platform/alloc.h"
#include "store/lesson_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> LoadDocuments() {
    const char* env = std::getenv("TAVRELON_BENCH_TEXT");
    const std::filesystem::path folder = env != nullptr ? env : TAVRELON_ALMANAC_SOURCES;
    Bytes all;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<Bytes> docs;
    constexpr size_t kDocument = 12000;
    for (size_t at = 0; at + kDocument <= all.size(); at += kDocument) {
        docs.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                          all.begin() + static_cast<std::ptrdiff_t>(at + kDocument));
    }
    return docs;
}

const std::vector<Bytes>& Documents() {
    static const std::vector<Bytes> docs = LoadDocuments();
    return docs;
}

void BM_Compress(benchmark::State& state) {
    const auto& docs = Documents();
    if (docs.empty()) {
        state.SkipWithError("no text found under resources/almanac");
        return;
    }
    size_t in = 0, out = 0;
    for (auto _ : state) {
        for (const Bytes& d : docs) {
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
    std::vector<Bytes> packed;
    for (const Bytes& d : docs)
        packed.push_back(tav::tools::PalmDocCompress(d.data(), d.size()));
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < docs.size(); ++i) {
            int32_t code = 0;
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

}  // namespace

BENCHMARK_MAIN();
