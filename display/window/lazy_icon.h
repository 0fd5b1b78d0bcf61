#pragma once

#include <QIcon>

#include <functional>

// An icon that is read only when it is first drawn or asked for a picture.
// Reading a picture at the start costs more than all the rest of what it is
// set on, and some are never seen: the tray's when there is no tray, the
// menu bar's extension arrow. It is not null before it is read, whatever
// the reading will give.
QIcon lazy_icon(std::function<QIcon()> read);
