#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavisto {

// Large blocks are taken straight from the system, aligned to huge pages and advised to use
// them, which makes first touching them (the bulk of loading a big file) several times cheaper.
// Sizes are multiples of kHugePageSize. Raises std::bad_alloc.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;
std::byte* AllocateLargeBlock(std::size_t size);
void ReleaseLargeBlock(std::byte* block, std::size_t size) noexcept;
// Faults in the pages that bytes from memory on cover, by writing a byte of each back as it
// was, so that the thread that fills them later does not pay a fault per small page of fresh
// memory. Requires: no other thread writes that memory meanwhile.
void FaultIn(void* memory, std::size_t bytes) noexcept;

// Asks the system, on another thread, to fault in the pages that bytes from memory on cover
// without touching what they hold, so that threads may write that memory meanwhile. The memory
// must stay mapped until the future is ready; its destructor waits for that. An empty future
// where the system cannot populate memory or no thread is to be had: then the memory is faulted
// in as it is written.
std::future<void> PopulateMeanwhile(void* memory, std::size_t bytes);

// Allocator of the row list: capacities of a huge page or more come from large blocks, so that
// the list of a million rows grows as cheaply as the rows themselves.
template <typename T>
class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    explicit LargeBlockAllocator(const LargeBlockAllocator<U>& /*other*/) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kHugePageSize) return std::allocator<T>().allocate(count);
        return reinterpret_cast<T*>(AllocateLargeBlock(LargeSize(bytes)));
    }

    void deallocate(T* memory, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kHugePageSize) {
            std::allocator<T>().deallocate(memory, count);
        } else {
            ReleaseLargeBlock(reinterpret_cast<std::byte*>(memory), LargeSize(bytes));
        }
    }

    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }

private:
    static std::size_t LargeSize(std::size_t bytes) {
        return (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    }
};

// Lists of a million entries and more (a sort's, the statistics' numbers per record) are first
// touched as they are filled, which costs several times less in huge pages than in small ones.
template <typename T>
using TLargeVector = std::vector<T, LargeBlockAllocator<T>>;

class CsvRowArena;

// Allocator of the list of an arena's pieces: its room comes from the arena where the arena
// gives it (CsvRowArena::AllocateListRoom), else as from LargeBlockAllocator. The list goes with
// the arena: swapping two lists swaps their allocators.
template <typename T>
class ArenaListAllocator {
public:
    using value_type = T;
    using propagate_on_container_swap = std::true_type;

    explicit ArenaListAllocator(CsvRowArena* arena = nullptr) : arena_(arena) {}
    template <typename U>
    explicit ArenaListAllocator(const ArenaListAllocator<U>& other) : arena_(other.Arena()) {}

    T* allocate(std::size_t count);
    void deallocate(T* memory, std::size_t count) noexcept;

    CsvRowArena* Arena() const { return arena_; }
    friend bool operator==(const ArenaListAllocator& a, const ArenaListAllocator& b) {
        return a.arena_ == b.arena_;
    }

private:
    CsvRowArena* arena_;
};

// The memory of a table's stored rows: large chunks handed out piece by piece, so that loading
// a file costs no allocation per line. Pieces are never returned one by one; Clear releases
// everything at once. Chunks grow with the table up to a few huge pages each, or are huge pages
// from the start for a table told it will grow past one; those of whole huge pages are large
// blocks.
// A piece is named by a 32-bit Ref (chunk number and offset), half the size of a pointer, which
// matters when a list holds one per row of a million-row table.
class CsvRowArena {
public:
    using Ref = std::uint32_t;
    // Stored rows need no more: their header is 16-bit words.
    static constexpr std::size_t kAlignment = 2;

    CsvRowArena() = default;
    // Waits for chunks still being made ready.
    ~CsvRowArena();
    CsvRowArena(const CsvRowArena&) = delete;
    CsvRowArena& operator=(const CsvRowArena&) = delete;

    // Room for size bytes, aligned to kAlignment, uninitialised. Raises std::bad_alloc, also
    // when the arena cannot name more memory (8 GiB).
    Ref Allocate(std::size_t size) {
        size = (size + kAlignment - 1) / kAlignment * kAlignment;
        const Ref ref = Carve(size);
        used_ += size;
        return ref;
    }

    // Room for a list of size bytes that names the arena's pieces, aligned for any scalar and
    // uninitialised, when the arena is to hold a huge page or more and the list is smaller: the
    // list then shares the huge pages of the pieces instead of being faulted in a small page at
    // a time. Null otherwise. Counts in neither BytesUsed nor the bytes to come; given back by
    // Clear. Raises as Allocate.
    std::byte* AllocateListRoom(std::size_t size);
    // Whether memory lies in one of the arena's chunks.
    bool Holds(const void* memory) const;

    // The memory of a piece; valid until Clear.
    std::byte* At(Ref ref) const {
        return chunks_[ref >> kOffsetBits].get() + (std::size_t{ref & kOffsetMask} * kAlignment);
    }

    // Releases every chunk; all pieces handed out become invalid.
    void Clear();

    // Makes ready on another thread (faults in) the next large chunks that pieces of about bytes
    // more will take, beyond the free room of the last chunk, so that a bulk load does not wait
    // for fresh pages one by one; where the system cannot fault memory in ahead, they are only
    // sized so. Chunks to come are whole huge pages once the arena is to hold a huge page or
    // more. 0 waits for that work and gives back the chunks not taken; chunks grow with the
    // arena again.
    void SetPrepareAhead(std::size_t bytes);

    // Bytes of the chunks held, and bytes of them handed out.
    std::size_t BytesReserved() const { return reserved_; }
    std::size_t BytesUsed() const { return used_; }

private:
    static constexpr int kOffsetBits = 21;
    static constexpr Ref kOffsetMask = (Ref{1} << kOffsetBits) - 1;

    struct ReleaseChunk {
        std::size_t size;
        void operator()(std::byte* memory) const;
    };
    using Chunk = std::unique_ptr<std::byte[], ReleaseChunk>;

    // Room for size bytes, a multiple of kAlignment, after the last piece.
    Ref Carve(std::size_t size) {
        if (chunks_.empty() || chunkSize_ - next_ < size) AddChunk(size);
        const auto ref =
            static_cast<Ref>(((chunks_.size() - 1) << kOffsetBits) | (next_ / kAlignment));
        next_ += size;
        return ref;
    }
    void AddChunk(std::size_t atLeast);
    // The size of the chunk after reserved bytes, for a piece of atLeast bytes, when about
    // expected bytes more are to come (0: not known).
    static std::size_t ChunkSizeAfter(std::size_t reserved, std::size_t expected,
                                      std::size_t atLeast);
    static Chunk NewChunk(std::size_t size);
    // Starts making ready the large chunks that come next, up to kChunksAhead.
    void PrepareNextChunks();
    void DropPreparedChunks() noexcept;
    // Bytes of pieces still to come, as far as the arena was told.
    std::size_t BytesToCome() const { return expectedUsed_ > used_ ? expectedUsed_ - used_ : 0; }

    static constexpr std::size_t kChunksAhead = 2;

    std::vector<Chunk> chunks_;
    // Large chunks made ready for the next AddChunks, in order, and the work on them.
    std::deque<Chunk> prepared_;
    std::vector<std::future<void>> preparing_;
    // BytesUsed that the pieces to come are to bring the arena to; 0 when not told.
    std::size_t expectedUsed_ = 0;
    std::size_t next_ = 0;       // offset of the free space in the last chunk
    std::size_t chunkSize_ = 0;  // size of the last chunk
    std::size_t reserved_ = 0;
    std::size_t used_ = 0;
};

template <typename T>
T* ArenaListAllocator<T>::allocate(std::size_t count) {
    std::byte* room = arena_ == nullptr ? nullptr : arena_->AllocateListRoom(count * sizeof(T));
    if (room == nullptr) return LargeBlockAllocator<T>().allocate(count);
    return reinterpret_cast<T*>(room);
}

template <typename T>
void ArenaListAllocator<T>::deallocate(T* memory, std::size_t count) noexcept {
    // Room in the arena goes with its chunks.
    if (arena_ != nullptr && arena_->Holds(memory)) return;
    LargeBlockAllocator<T>().deallocate(memory, count);
}

}  // namespace tavisto
