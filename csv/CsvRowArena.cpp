#include "csv/CsvRowArena.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <new>
#include <system_error>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavisto {

namespace {

constexpr std::size_t kSmallestChunk = std::size_t{64} << 10;
// Offsets within a chunk must fit a Ref; this also bounds what the last, partly used chunk
// holds unused.
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;
constexpr std::size_t kMaxChunks = std::size_t{1} << 11;
constexpr std::size_t kSmallChunkAlignment = 64;

std::size_t RoundUp(std::size_t value, std::size_t step) {
    return (value + step - 1) / step * step;
}

bool IsLarge(std::size_t chunkSize) {
    return chunkSize % kHugePageSize == 0;
}

}  // namespace

#if defined(__linux__)

std::byte* AllocateLargeBlock(std::size_t size) {
    // The system aligns a mapping to its small pages only: map a huge page more than needed and
    // give back what lies before and after the aligned block.
    const std::size_t mappedSize = size + kHugePageSize;
    void* mapped =
        mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::byte*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    std::byte* block = start + (RoundUp(address, kHugePageSize) - address);
    if (block != start) munmap(start, static_cast<std::size_t>(block - start));
    std::byte* blockEnd = block + size;
    if (blockEnd != start + mappedSize) {
        munmap(blockEnd, static_cast<std::size_t>(start + mappedSize - blockEnd));
    }
    // Advice only: without huge pages the memory works the same, just slower to touch.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void ReleaseLargeBlock(std::byte* block, std::size_t size) noexcept {
    munmap(block, size);
}

#else

std::byte* AllocateLargeBlock(std::size_t size) {
    return static_cast<std::byte*>(::operator new[](size, std::align_val_t{kHugePageSize}));
}

void ReleaseLargeBlock(std::byte* block, std::size_t /*size*/) noexcept {
    ::operator delete[](block, std::align_val_t{kHugePageSize});
}

#endif

void FaultIn(void* memory, std::size_t bytes) noexcept {
    // A write is what gives the process a page of its own (a read may map a shared one); under
    // virtualisation the first write costs even after the system was asked to populate.
    constexpr std::size_t kSmallestPage = 4096;
    auto* byte = static_cast<volatile unsigned char*>(memory);
    for (std::size_t offset = 0; offset < bytes; offset += kSmallestPage) {
        byte[offset] = byte[offset];
    }
    if (bytes != 0) byte[bytes - 1] = byte[bytes - 1];
}

void CsvRowArena::ReleaseChunk::operator()(std::byte* memory) const {
    if (IsLarge(size)) {
        ReleaseLargeBlock(memory, size);
    } else {
        ::operator delete[](memory, std::align_val_t{kSmallChunkAlignment});
    }
}

std::size_t CsvRowArena::ChunkSizeAfter(std::size_t reserved, std::size_t expected,
                                        std::size_t atLeast) {
    // Chunks grow with the table so that small tables stay small.
    std::size_t size = std::clamp(reserved, kSmallestChunk, kLargestChunk);
    if (expected != 0 && reserved + expected >= kHugePageSize) {
        // A table that is to grow past a huge page takes whole ones at once: growing to them
        // from small chunks would fault in its first megabytes a small page at a time. Its last
        // chunk takes no more huge pages than the bytes to come need.
        size = std::clamp(RoundUp(expected, kHugePageSize), kHugePageSize,
                          std::max(size / kHugePageSize * kHugePageSize, kHugePageSize));
    }
    return std::max(size, RoundUp(atLeast, kSmallestChunk));
}

CsvRowArena::Chunk CsvRowArena::NewChunk(std::size_t size) {
    std::byte* memory = IsLarge(size) ? AllocateLargeBlock(size)
                                      : static_cast<std::byte*>(::operator new[](
                                            size, std::align_val_t{kSmallChunkAlignment}));
    return Chunk(memory, ReleaseChunk{size});
}

void CsvRowArena::AddChunk(std::size_t atLeast) {
    if (chunks_.size() == kMaxChunks || atLeast > kLargestChunk) throw std::bad_alloc();
    // The prepared chunks were sized for pieces that fit any chunk; a piece larger than that
    // has the next chunk made for it.
    if (!prepared_.empty() && prepared_.front().get_deleter().size < atLeast) DropPreparedChunks();
    if (prepared_.empty()) {
        chunks_.push_back(NewChunk(ChunkSizeAfter(reserved_, BytesToCome(), atLeast)));
    } else {
        chunks_.push_back(std::move(prepared_.front()));
        prepared_.pop_front();
    }
    next_ = 0;
    chunkSize_ = chunks_.back().get_deleter().size;
    reserved_ += chunkSize_;
    if (expectedUsed_ != 0) PrepareNextChunks();
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)

std::future<void> PopulateMeanwhile(void* memory, std::size_t bytes) {
    if (bytes == 0) return {};
    constexpr std::uintptr_t kSmallestPage = 4096;
    // The system populates whole pages from a page's start; the page that memory begins in may
    // be in use already, which populating does not disturb.
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = address / kSmallestPage * kSmallestPage;
    const std::size_t length = bytes + (address - first);
    try {
        // Advice only: memory that is not faulted in now is faulted in when it is written.
        return std::async(std::launch::async, [first, length] {
            madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE);
        });
    } catch (const std::system_error&) {
        return {};
    }
}

void CsvRowArena::PrepareNextChunks() {
    std::size_t reserved = reserved_;
    std::size_t ahead = chunkSize_ - next_;
    for (const Chunk& chunk : prepared_) {
        reserved += chunk.get_deleter().size;
        ahead += chunk.get_deleter().size;
    }
    const std::size_t toCome = BytesToCome();
    while (prepared_.size() < kChunksAhead && ahead < toCome) {
        const std::size_t size = ChunkSizeAfter(reserved, toCome - ahead, 0);
        if (!IsLarge(size) || chunks_.size() + prepared_.size() >= kMaxChunks) return;
        try {
            prepared_.push_back(NewChunk(size));
        } catch (const std::bad_alloc&) {
            // Memory made ready ahead is a help, not a need: the load goes on and fails, if at
            // all, when it needs the memory itself.
            return;
        }
        std::future<void> populating = PopulateMeanwhile(prepared_.back().get(), size);
        if (populating.valid()) preparing_.push_back(std::move(populating));
        reserved += size;
        ahead += size;
    }
    // Work that is done is let go of, so that the list does not grow with the table.
    std::erase_if(preparing_, [](const std::future<void>& work) {
        return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void CsvRowArena::SetPrepareAhead(std::size_t bytes) {
    expectedUsed_ = bytes == 0 ? 0 : used_ + bytes;
    if (bytes == 0) {
        DropPreparedChunks();
    } else if (!chunks_.empty()) {
        PrepareNextChunks();
    }
}

#else

std::future<void> PopulateMeanwhile(void* /*memory*/, std::size_t /*bytes*/) {
    return {};
}

void CsvRowArena::PrepareNextChunks() {}

void CsvRowArena::SetPrepareAhead(std::size_t bytes) {
    expectedUsed_ = bytes == 0 ? 0 : used_ + bytes;
}

#endif

void CsvRowArena::DropPreparedChunks() noexcept {
    // A chunk is released only once no thread works on it any more.
    preparing_.clear();
    prepared_.clear();
}

CsvRowArena::~CsvRowArena() {
    DropPreparedChunks();
}

void CsvRowArena::Clear() {
    DropPreparedChunks();
    chunks_.clear();
    chunks_.shrink_to_fit();
    next_ = 0;
    chunkSize_ = 0;
    reserved_ = 0;
    used_ = 0;
    expectedUsed_ = 0;
}

std::byte* CsvRowArena::AllocateListRoom(std::size_t size) {
    constexpr std::size_t kListAlignment = alignof(std::max_align_t);
    if (size == 0 || size >= kHugePageSize || reserved_ + BytesToCome() < kHugePageSize) {
        return nullptr;
    }
    std::byte* room = At(Carve(RoundUp(size + kListAlignment - kAlignment, kAlignment)));
    const auto address = reinterpret_cast<std::uintptr_t>(room);
    return room + (RoundUp(address, kListAlignment) - address);
}

bool CsvRowArena::Holds(const void* memory) const {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    return std::any_of(chunks_.begin(), chunks_.end(), [address](const Chunk& chunk) {
        const auto start = reinterpret_cast<std::uintptr_t>(chunk.get());
        return address >= start && address - start < chunk.get_deleter().size;
    });
}

}  // namespace tavisto
