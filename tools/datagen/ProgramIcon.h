#pragma once
// The program's icon: a little holiday locomotive on a night-blue badge, in the sizes a desktop's
// task bar and switcher use, written as a C++ source that the program is compiled with.

#include <string>
#include <vector>

#include "datagen/Canvas.h"

namespace datagen {

// The icon sizes, smallest first.
constexpr int kProgramIconSizes[] = {16, 32, 48, 64, 128, 256};

// The icon in each of kProgramIconSizes.
std::vector<TextureImage> programIcon();
// The source that hands the pictures to the program's window (platform::setProgramIcon) before
// the program starts.
std::string programIconSource(const std::vector<TextureImage>& images);
// For review: every size side by side on a checkerboard, as a PNG file.
bool writeProgramIconPreview(const std::vector<TextureImage>& images, const std::string& pngPath);

}  // namespace datagen
