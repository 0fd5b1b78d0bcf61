#include "app/telvista.h"

// GPS and position. The handlers take their fields from the dispatcher; what
// they show comes with the GPS panel.

void telvista::update_gga_record(QStringList) {}
void telvista::update_gga_position(const QStringList &) {}
void telvista::update_vtg_record(QStringList) {}
void telvista::update_static_position(const QString &, const QString &) {}
