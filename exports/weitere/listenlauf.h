#pragma once

// A walk of the main window's student list: its controls stay disabled while the walk runs, and
// afterwards (also when an error leaves early) the list is back on its first row, enabled again.

#include "core/db/dataset.h"

class TListenLauf
{
public:
    explicit TListenLauf(db::Dataset &liste) : d(liste) { d.disableControls(); }
    ~TListenLauf()
    {
        if (d.isActive())
            d.first();
        d.enableControls();
    }
    TListenLauf(const TListenLauf &) = delete;
    TListenLauf &operator=(const TListenLauf &) = delete;

private:
    db::Dataset &d;
};
