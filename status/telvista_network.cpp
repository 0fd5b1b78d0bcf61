#include "app/telvista.h"

// Mobile network status. The handlers take their fields from the dispatcher;
// what they show comes with the network panels.

void telvista::update_signal_level(const QString &) {}
void telvista::update_temperature(const QString &) {}
void telvista::update_connection_state(const QString &) {}
void telvista::update_network_mode(const QString &) {}
void telvista::update_supply_voltage(const QString &) {}
void telvista::update_roaming(const QString &, const QString &, const QString &) {}
void telvista::update_mobile_ip(const QString &, const QString &) {}
void telvista::update_ipsec(const QString &) {}
