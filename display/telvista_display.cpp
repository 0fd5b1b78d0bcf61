#include "app/telvista.h"

// Details, data rate and the reset of the whole display; filled in with the
// display panels.

void telvista::update_data_transfer(const QString &, const QString &) {}
void telvista::reset_display() {}
