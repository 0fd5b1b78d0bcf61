#include "app/telvista.h"

// Gyro control and mounting position; filled in with the calibration workflow.

void telvista::handle_gyro_answer(const QString &) {}
void telvista::show_orientation(const QString &, const QString &) {}
