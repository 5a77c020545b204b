/*
 * Tests a picture's dimensions against the shared limits before it is decoded.
 */
#include "budgets.h"

namespace taman {

bool picture_fits(int64_t w, int64_t h, std::string& problem) {
  // The sides are bounded first, so w * h cannot overflow; 8192x2048 just fits, 8192x2049 does
  // not.
  if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels) return true;
  problem = "is a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " +
            std::to_string(kMaxPictureSide) + " a side and " + std::to_string(kMaxPictureBytes >> 20) +
            " MB are decoded";
  return false;
}

}  // namespace taman
