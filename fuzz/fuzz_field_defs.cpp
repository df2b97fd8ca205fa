// Field definitions: the first line of the input is a CsvFieldDef text, the rest is the table
// file. csvtable dumps the file as the table reads it, through fields of every type the text
// defines, once taking the fields by position and once by the names of the header row. An
// engine error is a normal outcome; the dump is valid UTF-8 whatever the file holds.

#include <sstream>
#include <string>
#include <string_view>

#include "db/Utf16.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exceptions.h"
#include "tools/csvtableOptions.h"
#include "tools/csvtableRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavisto;
    using namespace tavisto::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find('\n');
    std::string_view definition = bytes.substr(0, lineEnd);
    if (definition.ends_with('\r')) definition.remove_suffix(1);
    const std::string_view file =
        lineEnd == std::string_view::npos ? std::string_view() : bytes.substr(lineEnd + 1);

    csvtable::Options options;
    options.Action = csvtable::Command::Dump;
    options.FileName = WriteScratchFile("table.csv", file);
    options.FieldDef = std::string(definition);
    options.FieldsGiven = true;
    for (const bool byHeader : {false, true}) {
        options.ValidateHeaderRow = byHeader;
        std::ostringstream dump;
        std::ostringstream skipped;
        try {
            csvtable::RunCommand(options, dump, skipped);
        } catch (const Exception&) {
            continue;
        }
        FUZZ_CHECK(IsValidUtf8(dump.str()), Printable(dump.str()));
    }
    return 0;
}
