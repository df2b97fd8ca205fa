#pragma once

// What the fuzz targets share: a check that stops the run with a message, a folder of the
// process's own for the files a target writes, and a reader that takes choices from the input.
// Everything here builds with g++ too, for the corpus replay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavisto::fuzz {

// Prints what went wrong and aborts: the fuzzer keeps the input, the replay fails.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// The text with bytes outside printable ASCII shown as \xNN, cut to a readable length.
std::string Printable(std::string_view bytes);

// A folder below the system's temporary folder that belongs to this process; removed at exit.
const std::string& ScratchFolder();

// Writes bytes to name in the scratch folder, replacing what was there; returns the full path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// The whole file's bytes.
std::string ReadWholeFile(const std::string& path);

// Choices taken from the front of an input, one byte at a time; past its end every choice is 0.
class InputReader {
public:
    explicit InputReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const auto value = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return value;
    }
    bool Flag() { return (Byte() & 1) != 0; }
    // A text of up to 255 bytes, its length first.
    std::string_view Text() { return Take(Byte()); }
    std::string_view Take(std::size_t count) {
        const std::string_view part = bytes_.substr(0, count);
        bytes_.remove_prefix(part.size());
        return part;
    }
    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

}  // namespace tavisto::fuzz

#define FUZZ_CHECK(condition, detail)                                                 \
    do {                                                                              \
        if (!(condition)) ::tavisto::fuzz::Fail("check failed: " #condition, detail); \
    } while (false)

// Each target defines the libFuzzer entry point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
