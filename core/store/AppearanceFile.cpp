#include "core/store/AppearanceFile.h"

#include "core/store/Document.h"
#include "core/store/StateFolder.h"
#include "core/store/StrictJson.h"

namespace qv {

using json::Json;

std::string encodeBackgroundFile(const BackgroundFile& file)
{
    Json object{{"mode", rawValue(file.mode)}};
    if (file.imagePath)
        object["imagePath"] = *file.imagePath;
    if (file.desktopLive)
        object["desktopLive"] = *file.desktopLive;
    if (file.glass)
        object["glass"] = rawValue(*file.glass);
    if (file.layout)
        object["layout"] = rawValue(*file.layout);
    if (file.depth)
        object["depth"] = *file.depth;
    if (file.ownClock)
        object["ownClock"] = *file.ownClock;
    if (file.clockFont)
        object["clockFont"] = *file.clockFont;
    if (file.clockWeight)
        object["clockWeight"] = *file.clockWeight;
    return json::compact(object);
}

namespace {

// A present word must be one of the enumeration's.
template <typename Enum>
std::optional<Enum> word(StrictObject& fields, std::string_view key, std::optional<Enum> (*fromRaw)(std::string_view))
{
    const auto raw = fields.optionalString(key);
    if (!raw)
        return std::nullopt;
    const auto value = fromRaw(*raw);
    if (!value)
        fields.fail();
    return value;
}

} // namespace

std::optional<BackgroundFile> decodeBackgroundFile(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document)
        return std::nullopt;
    StrictObject fields(*document);
    BackgroundFile file;
    const auto mode = word(fields, "mode", &modeFromRaw);
    file.imagePath = fields.optionalString("imagePath");
    file.desktopLive = fields.optionalString("desktopLive");
    file.glass = word(fields, "glass", &glassFromRaw);
    file.layout = word(fields, "layout", &layoutFromRaw);
    file.depth = fields.optionalBool("depth");
    file.ownClock = fields.optionalBool("ownClock");
    file.clockFont = fields.optionalString("clockFont");
    file.clockWeight = fields.optionalNumber("clockWeight");
    if (!fields.ok() || !mode)
        return std::nullopt;
    file.mode = *mode;
    return file;
}

} // namespace qv

namespace qv::Background {

std::string appearancePath(const std::string& home)
{
    return file(home, "background.json");
}

BackgroundFile read(const std::string& home)
{
    return readDocument(appearancePath(home), &decodeBackgroundFile).value_or(BackgroundFile{});
}

void write(const std::string& home, const BackgroundFile& document)
{
    storeDocument(home, dir(home), appearancePath(home), [&] { return encodeBackgroundFile(document); }, ALog::app,
                  "the appearance");
    didChange().emit();
}

Signal& didChange()
{
    static Signal signal;
    return signal;
}

} // namespace qv::Background
