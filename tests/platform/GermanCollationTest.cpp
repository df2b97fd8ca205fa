// The host's German collation: keys that order texts as a German dictionary does, case ignored.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/GermanCollation.h"

namespace tavisto {
namespace {

std::string KeyOf(TGermanCollation& collation, std::u16string_view text) {
    std::string key;
    collation.AppendKey(text, key);
    return key;
}

TEST(GermanCollation, KeysOrderTextsAsADictionaryDoes) {
    TGermanCollation collation;
    // Each text before the next; bytes would put "Ärger" after "Zorn" and "apfel" after "Zorn".
    const std::u16string ordered[] = {u"",       u"Adam",    u"apfel",  u"Ärger", u"Bär",
                                      u"Barren", u"Mueller", u"Müller", u"Zorn"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(KeyOf(collation, ordered[i]), KeyOf(collation, ordered[i + 1]))
            << i << ": the keys must compare as bytes in the German order";
    }
    // Case is no difference; an umlaut is.
    EXPECT_EQ(KeyOf(collation, u"jäger"), KeyOf(collation, u"Jäger"));
    EXPECT_EQ(KeyOf(collation, u"MÜLLER"), KeyOf(collation, u"müller"));
    EXPECT_NE(KeyOf(collation, u"Jager"), KeyOf(collation, u"Jäger"));
    const std::string key = KeyOf(collation, u"Adam");
    EXPECT_EQ(key.back(), '\0') << "a key ends with its zero byte";
}

// Parts of a key are those of the whole key, whichever way they are made: texts of ASCII letters,
// digits, blanks and punctuation, with now and then a character outside ASCII, a control
// character, or an end inside the part.
TEST(GermanCollation, KeyPartsAreThoseOfTheWholeKey) {
    TGermanCollation collation;
    std::mt19937 random(20061211);
    const std::u16string others = u"\u00e4\u00df\u00c9\u0001\t\u0301\u4e2d";
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text(static_cast<std::size_t>(length(random)), u' ');
        for (char16_t& c : text) {
            c = percent(random) < 3
                    ? others[static_cast<std::size_t>(percent(random)) % others.size()]
                    : static_cast<char16_t>(ascii(random));
        }
        const std::string key = KeyOf(collation, text);
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; });
        const std::string bytes(text.begin(), text.end());
        for (std::size_t offset = 0; offset < key.size() + 8; offset += 8) {
            const std::uint64_t part = TGermanCollation::PartOf(key, offset);
            ASSERT_EQ(collation.KeyPart(text, offset), part)
                << "round " << round << " offset " << offset;
            const std::optional<std::uint64_t> asciiPart = collation.AsciiKeyPart(bytes, offset);
            if (ascii && asciiPart) {
                ASSERT_EQ(*asciiPart, part) << "round " << round;
            }
        }
    }
}

// Texts of characters with places collate as their places compare, and a text that begins with
// such characters has their key bytes first, whatever follows: here ASCII with now and then a
// character without a place (outside ASCII, a control character, a combining accent).
// Texts that begin alike are many, so that their places part late or not at all.
TEST(GermanCollation, TextsOfCharactersWithPlacesCollateAsThePlacesCompare) {
    TGermanCollation collation;
    const TGermanCollation::TAsciiPlaces& places = collation.AsciiPlaces();
#ifndef _WIN32
    // A log's Kalu texts are letters, digits, blanks and slashes: they need places to be fast.
    for (const char c : std::string("aAzZ09 /.-")) {
        EXPECT_NE(places.place[static_cast<unsigned char>(c)], 0) << c;
    }
    EXPECT_EQ(places.place['a'], places.place['A']);
#endif
    std::mt19937 random(20261213);
    const std::u16string others = u"\u00e4\u00df\u0001\u0301\u4e2d";
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto randomText = [&] {
        std::u16string text(static_cast<std::size_t>(length(random)), u' ');
        for (char16_t& c : text) {
            c = percent(random) < 5
                    ? others[static_cast<std::size_t>(percent(random)) % others.size()]
                    : static_cast<char16_t>(ascii(random));
        }
        return text;
    };
    // The places of text up to its first character without one, and their key bytes.
    const auto placesOf = [&](std::u16string_view text) {
        std::basic_string<std::uint8_t> placed;
        std::size_t keyBytes = 0;
        for (const char16_t c : text) {
            if (c >= 128 || places.place[c] == 0) break;
            placed.push_back(places.place[c]);
            keyBytes += places.keyBytes[c];
        }
        return std::pair(placed, keyBytes);
    };
    for (int round = 0; round < 20000; ++round) {
        const std::u16string left = randomText();
        const std::u16string right =
            percent(random) < 70 ? left.substr(0, static_cast<std::size_t>(length(random))) +
                                       (percent(random) < 30 ? std::u16string() : randomText())
                                 : randomText();
        const std::string leftKey = KeyOf(collation, left);
        const std::string rightKey = KeyOf(collation, right);
        const auto [leftPlaces, leftKeyBytes] = placesOf(left);
        const auto [rightPlaces, rightKeyBytes] = placesOf(right);
        ASSERT_EQ(
            leftKey.compare(0, leftKeyBytes, KeyOf(collation, left.substr(0, leftPlaces.size())), 0,
                            leftKeyBytes),
            0)
            << "round " << round;
        if (leftPlaces.size() == left.size() && rightPlaces.size() == right.size()) {
            ASSERT_EQ(leftPlaces.compare(rightPlaces) < 0, leftKey < rightKey) << "round " << round;
            ASSERT_EQ(leftPlaces == rightPlaces, leftKey == rightKey) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tavisto
