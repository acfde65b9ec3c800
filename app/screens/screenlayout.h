#pragma once

#include <QObject>

// The eight pane arrangements of a screen. The key names are stored data (the
// screen row's "type") and what the interface writes: never rename them.
class ScreenLayout : public QObject
{
    Q_OBJECT
public:
    enum ScreenLayoutType {
        single = 0,
        four = 1,
        threetop = 2,
        threebottom = 3,
        threeleft = 4,
        threeright = 5,
        twov = 6,
        twoh = 7
    };
    Q_ENUM(ScreenLayoutType)
};
