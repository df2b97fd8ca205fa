#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "csv/CsvRowArena.h"

namespace tavisto {
namespace {

std::uintptr_t AddressOf(const void* memory) {
    return reinterpret_cast<std::uintptr_t>(memory);
}

// Fills a piece with bytes that name it, so that overlapping pieces show.
void Stamp(std::byte* piece, std::size_t size, std::size_t id) {
    for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<std::byte>((id * 31 + i) & 0xFF);
}

bool HasStamp(const std::byte* piece, std::size_t size, std::size_t id) {
    for (std::size_t i = 0; i < size; ++i) {
        if (piece[i] != static_cast<std::byte>((id * 31 + i) & 0xFF)) return false;
    }
    return true;
}

// With and without chunks made ready ahead on another thread. One piece comes when the arena
// holds 2 MiB and is larger than the chunk made ready for that moment.
class CsvRowArenaPieces : public testing::TestWithParam<bool> {};

TEST_P(CsvRowArenaPieces, PiecesOfSmallAndLargeChunksKeepTheirBytes) {
    CsvRowArena arena;
    arena.SetPrepareAhead(GetParam() ? std::size_t{1} << 30 : 0);
    std::mt19937 random(77);
    std::uniform_int_distribution<std::size_t> size(1, 16384);
    struct Piece {
        CsvRowArena::Ref Ref;
        std::size_t Size;
    };
    std::vector<Piece> pieces;
    bool largePieceTaken = false;
    // Past the first huge-page chunks, so that both kinds of chunk hold pieces.
    while (arena.BytesReserved() < (std::size_t{12} << 20)) {
        const bool largePiece = !largePieceTaken && arena.BytesReserved() == std::size_t{2} << 20;
        largePieceTaken = largePieceTaken || largePiece;
        const std::size_t bytes = largePiece ? std::size_t{3} << 20 : size(random);
        pieces.push_back({arena.Allocate(bytes), bytes});
        std::byte* memory = arena.At(pieces.back().Ref);
        ASSERT_EQ(AddressOf(memory) % CsvRowArena::kAlignment, 0u);
        Stamp(memory, bytes, pieces.size());
    }
    arena.SetPrepareAhead(0);
    EXPECT_TRUE(largePieceTaken);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_TRUE(HasStamp(arena.At(pieces[i].Ref), pieces[i].Size, i + 1)) << "piece " << i;
    }
    EXPECT_LE(arena.BytesUsed(), arena.BytesReserved());
}

INSTANTIATE_TEST_SUITE_P(PreparingAhead, CsvRowArenaPieces, testing::Bool());

// The chunks an arena takes for pieces of 1 KiB, which fill chunks to their ends: firstBytes of
// pieces, then bytes more after the arena is told that about expected bytes are to come.
struct TChunksCase {
    const char* Name;
    std::size_t FirstBytes;
    std::size_t Expected;
    std::size_t Bytes;
    std::size_t Reserved;
};

class CsvRowArenaChunks : public testing::TestWithParam<TChunksCase> {};

constexpr std::size_t KiB(std::size_t count) {
    return count << 10;
}

constexpr std::size_t MiB(std::size_t count) {
    return count << 20;
}

TEST_P(CsvRowArenaChunks, AreSizedForWhatIsToCome) {
    const TChunksCase& c = GetParam();
    CsvRowArena arena;
    std::size_t id = 0;
    const auto allocate = [&](std::size_t bytes) {
        for (std::size_t piece = 0; piece < bytes / KiB(1); ++piece) {
            Stamp(arena.At(arena.Allocate(KiB(1))), KiB(1), ++id);
        }
    };
    allocate(c.FirstBytes);
    arena.SetPrepareAhead(c.Expected);
    allocate(c.Bytes);
    arena.SetPrepareAhead(0);
    EXPECT_EQ(arena.BytesReserved(), c.Reserved);
    EXPECT_EQ(arena.BytesUsed(), c.FirstBytes + c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CsvRowArenaChunks,
    testing::Values(
        // Small chunks double up to a huge page, then chunks are huge pages.
        TChunksCase{"Unknown", 0, 0, MiB(3), MiB(4)},
        TChunksCase{"SmallTable", 0, 200, KiB(1), KiB(64)},
        TChunksCase{"BelowAHugePage", 0, KiB(1500), KiB(1500), MiB(2)},
        // A table to grow past a huge page takes no small chunk after its first.
        TChunksCase{"LargeTable", KiB(1), MiB(7), MiB(7) - KiB(1), KiB(64) + MiB(8)},
        TChunksCase{"LargeTableToldFirst", 0, MiB(7), MiB(7), MiB(8)},
        // A full 4 MiB chunk, but 100 KiB to come: a huge page, not four.
        TChunksCase{"LastChunk", MiB(8), KiB(100), KiB(100), MiB(10)}),
    [](const testing::TestParamInfo<TChunksCase>& info) { return std::string(info.param.Name); });

// The room of a list smaller than a huge page comes from the arena only when the arena is to
// hold huge pages.
struct TListRoomCase {
    const char* Name;
    std::size_t Expected;
    std::size_t ListBytes;
    bool FromArena;
};

class CsvRowArenaListRoom : public testing::TestWithParam<TListRoomCase> {};

TEST_P(CsvRowArenaListRoom, ComesFromHugePagesOnly) {
    const TListRoomCase& c = GetParam();
    CsvRowArena arena;
    const CsvRowArena::Ref first = arena.Allocate(100);
    Stamp(arena.At(first), 100, 1);
    arena.SetPrepareAhead(c.Expected);
    std::byte* room = arena.AllocateListRoom(c.ListBytes);
    ASSERT_EQ(room != nullptr, c.FromArena);
    EXPECT_EQ(arena.BytesUsed(), 100u);
    if (room == nullptr) return;
    EXPECT_EQ(AddressOf(room) % alignof(std::max_align_t), 0u);
    EXPECT_TRUE(arena.Holds(room));
    EXPECT_TRUE(arena.Holds(room + c.ListBytes - 1));
    Stamp(room, c.ListBytes, 2);
    const CsvRowArena::Ref next = arena.Allocate(KiB(16));
    Stamp(arena.At(next), KiB(16), 3);
    arena.SetPrepareAhead(0);
    EXPECT_TRUE(HasStamp(arena.At(first), 100, 1));
    EXPECT_TRUE(HasStamp(room, c.ListBytes, 2));
    EXPECT_TRUE(HasStamp(arena.At(next), KiB(16), 3));
}

INSTANTIATE_TEST_SUITE_P(Lists, CsvRowArenaListRoom,
                         testing::Values(TListRoomCase{"SmallTable", KiB(100), KiB(4), false},
                                         TListRoomCase{"NotTold", 0, KiB(400), false},
                                         TListRoomCase{"LargeTable", MiB(7), KiB(400), true},
                                         TListRoomCase{"ListOfAHugePage", MiB(40), MiB(2), false}),
                         [](const testing::TestParamInfo<TListRoomCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(CsvRowArena, HoldsNothingOutsideItsChunks) {
    CsvRowArena arena;
    std::byte outside[16];
    EXPECT_FALSE(arena.Holds(outside));
    arena.Allocate(100);
    EXPECT_FALSE(arena.Holds(outside));
    EXPECT_TRUE(arena.Holds(arena.At(arena.Allocate(100))));
}

// A list that grows from small memory into the arena's room and on past a huge page keeps its
// values; room in the arena is not given back on its own, other memory is.
TEST(ArenaListAllocator, AListGrowingThroughTheArenaKeepsItsValues) {
    CsvRowArena arena;
    arena.Allocate(100);
    std::vector<std::uint32_t, ArenaListAllocator<std::uint32_t>> values{
        ArenaListAllocator<std::uint32_t>(&arena)};
    for (std::uint32_t i = 0; i < 1000; ++i) values.push_back(i * 7);
    EXPECT_FALSE(arena.Holds(values.data()));
    arena.SetPrepareAhead(MiB(8));
    values.reserve(100'000);
    EXPECT_TRUE(arena.Holds(values.data()));
    const std::uint32_t count = 1'000'000;
    for (std::uint32_t i = 1000; i < count; ++i) values.push_back(i * 7);
    EXPECT_FALSE(arena.Holds(values.data()));
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 7);
    arena.SetPrepareAhead(0);
}

TEST(CsvRowArena, ClearReleasesEveryChunkAndStartsSmallAgain) {
    CsvRowArena arena;
    for (int i = 0; i < 100000; ++i) arena.Allocate(100);
    EXPECT_GE(arena.BytesReserved(), std::size_t{10'000'000});
    arena.Clear();
    EXPECT_EQ(arena.BytesReserved(), 0u);
    EXPECT_EQ(arena.BytesUsed(), 0u);
    Stamp(arena.At(arena.Allocate(10)), 10, 1);
    EXPECT_LT(arena.BytesReserved(), std::size_t{1} << 20);
}

TEST(CsvRowArena, APieceLargerThanAChunkIsRefused) {
    CsvRowArena arena;
    EXPECT_THROW(arena.Allocate((std::size_t{4} << 20) + 1), std::bad_alloc);
    Stamp(arena.At(arena.Allocate(std::size_t{4} << 20)), std::size_t{4} << 20, 2);
}

TEST(LargeBlocks, AreAlignedToHugePagesAndWritableToTheirEnd) {
    const std::size_t size = 3 * kHugePageSize;
    std::byte* block = AllocateLargeBlock(size);
    EXPECT_EQ(AddressOf(block) % kHugePageSize, 0u);
    std::memset(block, 0x5A, size);
    EXPECT_EQ(block[size - 1], std::byte{0x5A});
    ReleaseLargeBlock(block, size);
}

TEST(LargeBlockAllocator, AListGrowingPastAHugePageKeepsItsValues) {
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> values;
    const std::uint32_t count = 1'500'000;
    for (std::uint32_t i = 0; i < count; ++i) values.push_back(i * 3);
    EXPECT_EQ(AddressOf(values.data()) % kHugePageSize, 0u);
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 3);
    // Shrinking back below a huge page moves the values to small memory again.
    values.resize(1000);
    values.shrink_to_fit();
    const std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> copy = values;
    EXPECT_EQ(copy, values);
    EXPECT_EQ(copy.back(), 999u * 3);
}

// Faulting memory in gives it nothing of its own: what its pages held stays, and so do the bytes
// before and after the whole pages.
TEST(FaultIn, KeepsWhatTheMemoryHolds) {
    const std::size_t size = 5 * 4096 + 123;
    std::vector<std::byte> written(size);
    Stamp(written.data(), size, 7);
    FaultIn(written.data() + 1001, size - 2002);
    std::vector<std::byte> expected(size);
    Stamp(expected.data(), size, 7);
    EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace tavisto
