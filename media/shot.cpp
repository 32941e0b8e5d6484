#include "media/shot.h"

std::uint16_t g_capture_image[capture_width * capture_height] = {};

// Until the capture exists the picture stays as it was.
void shot_capture() {}
