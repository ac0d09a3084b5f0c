// A plain, byte-by-byte PalmDOC decoder written from the format alone, as an
// independent model for the real decoder and the compressor. It decodes until
// the input ends or `limit` bytes are out, and reports whether any token
// reached outside the input or before the output's start.
#pragma once

#include <cstdint>
#include <vector>

namespace tav::test {

struct ModelResult {
    std::vector<uint8_t> out;
    bool broken;  // a token reached past the input or before the output
};

inline ModelResult ModelDecode(const std::vector<uint8_t>& in, size_t limit) {
    ModelResult r{{}, false};
    size_t i = 0;
    while (i < in.size() && r.out.size() < limit) {
        const uint8_t b = in[i++];
        if (b >= 1 && b <= 8) {
            for (int k = 0; k < b && r.out.size() < limit; ++k) {
                if (i >= in.size())
                    return ModelResult{r.out, true};
                r.out.push_back(in[i++]);
            }
        } else if (b < 0x80) {
            r.out.push_back(b);
        } else if (b < 0xC0) {
            if (i >= in.size())
                return ModelResult{r.out, true};
            const unsigned word = (b << 8) | in[i++];
            const size_t distance = (word >> 3) & 0x7FF;
            const size_t length = (word & 7) + 3;
            if (distance == 0 || distance > r.out.size())
                return ModelResult{r.out, true};
            for (size_t k = 0; k < length && r.out.size() < limit; ++k) {
                r.out.push_back(r.out[r.out.size() - distance]);
            }
        } else {
            r.out.push_back(' ');
            if (r.out.size() < limit)
                r.out.push_back(b ^ 0x80);
        }
    }
    return r;
}

}  // namespace tav::test
