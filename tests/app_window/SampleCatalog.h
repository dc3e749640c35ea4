#pragma once

#include <string>

namespace qv::test {

// Photographs with a clear subject, from Debian's python3-skimage.
inline constexpr const char* samplePhotos = "/usr/lib/python3/dist-packages/skimage/data";

// Copies four sample photographs into the catalogue folder under `home` and
// writes their index: "coffee" and "chelsea" with a credit, "astronaut" and
// "hubble" (a JPEG) without.
void fillSampleCatalog(const std::string& home);

} // namespace qv::test
