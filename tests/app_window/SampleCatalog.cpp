/*
 * Builds a small catalogue on disk: each sample picture is copied into the catalogue folder and an
 * entry pointing at the copy is gathered, so the index is written only after the pictures it names
 * are in place.
 */
#include "tests/app_window/SampleCatalog.h"

#include "core/store/Catalog.h"

#include <filesystem>

namespace qv::test {

void fillSampleCatalog(const std::string& home)
{
    const std::filesystem::path folder = Catalog::folder(home);
    std::filesystem::create_directories(folder);
    struct Sample {
        const char* id;
        const char* file;
        const char* title;
        const char* credit;
    };
    Catalog::Index index;
    for (const Sample& s : {Sample{"coffee", "coffee.png", "Morning Coffee", "Rachel Michetti"},
                            Sample{"chelsea", "chelsea.png", "Chelsea the Cat", "Stefan van der Walt"},
                            Sample{"astronaut", "astronaut.png", "Astronaut", nullptr},
                            Sample{"hubble", "hubble_deep_field.jpg", "Deep Field", nullptr}}) {
        const std::filesystem::path source = std::filesystem::path(samplePhotos) / s.file;
        // Named by id with the source's extension kept: hubble_deep_field.jpg becomes hubble.jpg.
        const std::filesystem::path to = folder / (std::string(s.id) + source.extension().string());
        // Without overwriting, filling the same home a second time would throw on the first copy.
        std::filesystem::copy_file(source, to,
                                   std::filesystem::copy_options::overwrite_existing);
        index.items.push_back(
            {s.id, s.title, s.credit ? std::optional<std::string>(s.credit) : std::nullopt, to.string()});
    }
    index.fetchedAt = 1'700'000'000;
    Catalog::write(home, index);
}

} // namespace qv::test
