#include "app/telvista.h"

// Dead reckoning and EKF; filled in with the dead reckoning panel.

void telvista::update_ekf_report(QString) {}
void telvista::handle_mxctl_answer(const QString &) {}
