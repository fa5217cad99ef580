// The product's mark as a picture for the settings pages, drawn once per size
// at twice that size for sharp high-density screens.
#pragma once

#include <QImage>

namespace quillery {

// A null picture when the embedded mark cannot be drawn.
const QImage& brand_mark(int size);

}  // namespace quillery
