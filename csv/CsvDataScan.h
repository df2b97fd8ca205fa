#pragma once

// The loader's one pass over a table file's data lines. Finding where a line ends (the EndOfLine
// rule) and cutting it into columns (SplitLineIntoColumns, quote-aware, without backslash
// escapes) follow the same quote state: every double quote toggles it, and separators and line
// ends count only outside quotes (a doubled quote inside a quoted section toggles twice, which is
// what taking it as one literal quote amounts to). So both are found together, 64 bytes at a
// time, instead of reading every line once to find its end and again to cut it.
//
// Empty lines, and so the LF of a CR LF, are passed over; lines are handed out as the loader
// takes them: without their terminator and with trailing line breaks stripped.
//
// A quote that spans line breaks and is still open at the end of the file, or spans more than the
// longest line, is a stray quote, not a quoted field: the first line of its span is handed out
// alone as a damaged line (as DamagedLineLength tells), and the scan goes on after that line as if
// it had ended outside quotes. So one stray quote cannot swallow every entry after it.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "csv/CsvDataScanMasks.h"
#include "csv/CsvParse.h"

namespace tavisto {

class CsvLineScanner {
public:
    // maxLineLength: a line found to be longer is handed out as soon as that is known, with at
    // least maxLineLength + 1 of its first characters, and the rest of it is passed over.
    // useAvx2 false keeps to SSE2 even where the processor has AVX2.
    CsvLineScanner(char separator, std::size_t maxLineLength, bool useAvx2 = true)
        : separator_(separator), maxLineLength_(maxLineLength) {
#if defined(TAVISTO_CSVSCAN_AVX2)
        avx2_ = useAvx2 && CpuHasAvx2();
#else
        (void)useAvx2;
#endif
        starts_.Count = 1;
        starts_.Starts[0] = 0;
    }

    // Scans the next bytes of the file. For every complete non-empty line, calls
    // onLine(line, starts, tooManyColumns): starts as SplitLineIntoColumns gives them, or only the
    // first kMaxColumns of them with tooManyColumns set; a damaged line comes with one start, its
    // whole text being one column. The line's bytes are valid during the call only.
    template <class OnLine>
    void Feed(std::string_view bytes, OnLine&& onLine) {
        // After a damaged line, the bytes after it are scanned again, from a copy.
        std::string again;
        for (;;) {
            std::string span = ScanAndCarry(bytes, onLine);
            if (span.empty()) return;
            again = HandOutDamagedLine(span, onLine);
            bytes = again;
        }
    }

    // Lines ended so far as an editor counts them: empty lines and line breaks inside quotes
    // included, a CR LF once. While a line is handed out, the number of lines before it.
    std::int64_t LinesEnded() const {
        return linesEnded_;
    }

    // While a line is handed out: it is damaged, the first line of a stray quote's span.
    bool LineIsDamaged() const {
        return handingOutDamagedLine_;
    }

    // The bytes fed so far end inside a line: after the last line end come bytes of a line not
    // yet handed out (or being passed over for its length), or the quotes of a line are open.
    bool InsideLine() const {
        return !carry_.empty() || skipping_;
    }

    // The end of the file: hands out the last line if it had no terminator, and the lines of a
    // stray quote's span.
    template <class OnLine>
    void Finish(OnLine&& onLine) {
        while (insideCarry_ != 0 && FirstLineBreak(carry_) != std::string::npos) {
            const std::string again = HandOutDamagedLine(std::exchange(carry_, {}), onLine);
            Feed(again, onLine);
        }
        const std::string_view line = StripLineBreaks(carry_);
        if (!line.empty() && !skipping_) onLine(line, starts_, tooManyColumns_);
        StartLine();
        insideCarry_ = 0;
        quotedBreaks_ = 0;
    }

private:
    static constexpr std::size_t kChunk = kScanChunk;

    // Hands out the lines of bytes and carries what follows the last line end, up to the longest
    // line. Stops at the span of a stray quote instead and gives it (what was carried, then the
    // rest of bytes); empty when there is none.
    template <class OnLine>
    std::string ScanAndCarry(std::string_view bytes, OnLine& onLine) {
        const std::size_t spanBegin = ScanLines(bytes, onLine);
        if (spanBegin != std::string_view::npos) {
            return std::exchange(carry_, {}).append(bytes.substr(spanBegin));
        }
        if (skipping_) return {};
        carry_.append(bytes.substr(lineBegin_));
        if (carry_.size() <= maxLineLength_) return {};
        if (FirstLineBreak(carry_) <= maxLineLength_) return std::exchange(carry_, {});
        onLine(std::string_view(carry_), starts_, tooManyColumns_);
        // Only the end of this line is looked for from now on; its bytes are not kept.
        skipping_ = true;
        carry_.clear();
        return {};
    }

    // Hands out the first line of a stray quote's span as damaged; the result is the rest of
    // the span, to be scanned from outside quotes.
    template <class OnLine>
    std::string HandOutDamagedLine(const std::string& span, OnLine& onLine) {
        const std::size_t lineBreak = FirstLineBreak(span);
        const std::size_t next = AfterLineBreak(span, lineBreak);
        StartLine();
        insideCarry_ = 0;
        // The breaks of the span were counted as quoted ones; the bytes after its first line
        // are counted again.
        quotedBreaks_ = 0;
        endedInCr_ = false;
        handingOutDamagedLine_ = true;
        onLine(std::string_view(span).substr(0, lineBreak), starts_, false);
        handingOutDamagedLine_ = false;
        ++linesEnded_;
        crEndedLine_ = span[lineBreak] == '\r' && next == span.size();
        return span.substr(next);
    }

    static std::size_t FirstLineBreak(std::string_view text) {
        return text.find_first_of("\r\n");
    }

    // Whether the line that ends at position of bytes is the span of a stray quote: longer than
    // the longest line, with a line break inside quotes early enough to be a line's end.
    bool IsStrayQuoteSpan(std::string_view bytes, std::size_t position) const {
        if (skipping_ || carry_.size() + position - lineBegin_ <= maxLineLength_) return false;
        std::size_t lineBreak = FirstLineBreak(carry_);
        if (lineBreak == std::string::npos) {
            const std::size_t own = FirstLineBreak(bytes.substr(lineBegin_, position - lineBegin_));
            if (own == std::string_view::npos) return false;
            lineBreak = carry_.size() + own;
        }
        return lineBreak <= maxLineLength_;
    }

    // Hands out the lines of bytes; the result is where in bytes the span of a stray quote
    // begins (after what was carried), the scan having stopped there, or npos.
    template <class OnLine>
    std::size_t ScanLines(std::string_view bytes, OnLine& onLine) {
#if defined(TAVISTO_CSVSCAN_AVX2)
        if (avx2_) return ScanLinesWithAvx2(bytes, onLine);
#endif
        return ScanChunks<false>(bytes, onLine);
    }

    template <bool kAvx2, class OnLine>
    [[gnu::always_inline]] std::size_t ScanChunks(std::string_view bytes, OnLine& onLine) {
        lineBegin_ = 0;
        for (std::size_t base = 0; base < bytes.size(); base += kChunk) {
            const std::size_t count = std::min(kChunk, bytes.size() - base);
            const ScanMasks masks = MasksOf<kAvx2>(bytes.data() + base, count);
            const std::uint64_t inside = InsideQuotes(masks.Quotes);
            const std::uint64_t valid =
                count == kChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
            std::uint64_t separators = masks.Separators & ~inside & valid;
            std::uint64_t ends = masks.LineEnds & ~inside & valid;
            std::uint64_t quotedBreaks = masks.LineEnds & inside & valid;
            while (ends != 0) {
                const int bit = std::countr_zero(ends);
                ends &= ends - 1;
                const std::uint64_t upToEnd = (std::uint64_t{2} << bit) - 1;
                OpenColumns(base, separators & upToEnd);
                if (quotedBreaks != 0) [[unlikely]] {
                    CountQuotedBreaks(bytes, base, quotedBreaks & upToEnd);
                    quotedBreaks &= ~upToEnd;
                }
                separators &= ~upToEnd;
                const std::size_t position = base + static_cast<std::size_t>(bit);
                std::size_t next = position + 1;
                // The LF of a CR LF goes with its CR (across chunks it ends an empty line); a
                // CR after a CR ends a line of its own.
                if (bytes[position] == '\r' && (ends & (std::uint64_t{2} << bit)) != 0 &&
                    bytes[position + 1] == '\n') {
                    ends &= ends - 1;
                    ++next;
                }
                if (IsStrayQuoteSpan(bytes, position)) [[unlikely]] {
                    return lineBegin_;
                }
                EndLine(bytes, position, next, onLine);
            }
            OpenColumns(base, separators);
            if (quotedBreaks != 0) [[unlikely]] {
                CountQuotedBreaks(bytes, base, quotedBreaks);
            }
        }
        endedInCr_ = !bytes.empty() && bytes.back() == '\r';
        return std::string_view::npos;
    }

    // Line breaks inside quotes end no line, but are lines to an editor: a CR LF counts once.
    void CountQuotedBreaks(std::string_view bytes, std::size_t base, std::uint64_t breaks) {
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(breaks));
            const bool afterCr = at == 0 ? endedInCr_ : bytes[at - 1] == '\r';
            if (bytes[at] == '\r' || !afterCr) ++quotedBreaks_;
        }
    }

#if defined(TAVISTO_CSVSCAN_AVX2)
    template <class OnLine>
    [[gnu::target("avx2,bmi,popcnt")]] std::size_t ScanLinesWithAvx2(std::string_view bytes,
                                                                     OnLine& onLine) {
        return ScanChunks<true>(bytes, onLine);
    }
#endif

    // Bit i of the result: byte i lies inside quotes. Most chunks hold no quote, and keep the
    // state they start in without the prefix XOR.
    std::uint64_t InsideQuotes(std::uint64_t quotes) {
        if (quotes == 0) return insideCarry_;
        const std::uint64_t inside = PrefixXor(quotes) ^ insideCarry_;
        insideCarry_ = (inside >> (kChunk - 1)) != 0 ? ~std::uint64_t{0} : 0;
        return inside;
    }

    // Bit i of the result: the number of set bits of x at positions 0 to i is odd.
    static std::uint64_t PrefixXor(std::uint64_t x) {
        for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
        return x;
    }

    template <bool kAvx2>
    [[gnu::always_inline]] ScanMasks MasksOf(const char* p, std::size_t count) const {
        // NUL is neither a quote, a line end nor a possible separator.
        char padded[kChunk];
        if (count < kChunk) {
            std::memset(padded, 0, kChunk);
            std::memcpy(padded, p, count);
            p = padded;
        }
#if defined(TAVISTO_CSVSCAN_AVX2)
        if constexpr (kAvx2) return Avx2ScanMasksOf(p, separator_);
#endif
        return ScanMasksOf(p, separator_);
    }

    // Position in the current line of the byte at position of the bytes being fed.
    std::size_t LinePosition(std::size_t position) const {
        return carry_.size() + position - lineBegin_;
    }

    void OpenColumn(std::size_t position) {
        if (starts_.Count == kMaxColumns) {
            tooManyColumns_ = true;
            return;
        }
        // A start past 16-bit range belongs to a line too long to be stored.
        starts_.Starts[static_cast<std::size_t>(starts_.Count++)] =
            static_cast<std::uint16_t>(LinePosition(position));
    }

    void OpenColumns(std::size_t base, std::uint64_t separators) {
        for (; separators != 0; separators &= separators - 1) {
            OpenColumn(base + static_cast<std::size_t>(std::countr_zero(separators)) + 1);
        }
    }

    // Ends the line at position; the next line begins at next.
    template <class OnLine>
    void EndLine(std::string_view bytes, std::size_t position, std::size_t next, OnLine& onLine) {
        if (position == lineBegin_ && carry_.empty() && !skipping_) {
            // An empty line, with nothing to hand out or to reset; or the LF of a CR LF whose CR
            // ended the chunk before, which is no line of its own.
            if (!(crEndedLine_ && bytes[position] == '\n')) ++linesEnded_;
            crEndedLine_ = bytes[position] == '\r' && next == position + 1;
            lineBegin_ = next;
            return;
        }
        std::string_view line = bytes.substr(lineBegin_, position - lineBegin_);
        if (!carry_.empty()) {
            carry_.append(line);
            line = carry_;
        }
        if (!line.empty() && !skipping_) onLine(line, starts_, tooManyColumns_);
        linesEnded_ += 1 + std::exchange(quotedBreaks_, 0);
        crEndedLine_ = bytes[position] == '\r' && next == position + 1;
        lineBegin_ = next;
        StartLine();
    }

    void StartLine() {
        carry_.clear();
        starts_.Count = 1;
        tooManyColumns_ = false;
        skipping_ = false;
    }

    char separator_;
    std::size_t maxLineLength_;
    std::uint64_t insideCarry_ = 0;
    std::size_t lineBegin_ = 0;
    std::string carry_;
    ColumnStarts starts_;
    bool tooManyColumns_ = false;
    bool skipping_ = false;
    bool handingOutDamagedLine_ = false;
    std::int64_t linesEnded_ = 0;
    // Line breaks inside the quotes of the line not yet ended.
    std::int64_t quotedBreaks_ = 0;
    // The last byte scanned was a CR.
    bool endedInCr_ = false;
    // The last line end was a CR whose next byte has not been looked at.
    bool crEndedLine_ = false;
#if defined(TAVISTO_CSVSCAN_AVX2)
    bool avx2_ = false;
#endif
};

}  // namespace tavisto
