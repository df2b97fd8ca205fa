// The host's German collation: keys that order texts as a German dictionary does, case ignored.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tavisto
