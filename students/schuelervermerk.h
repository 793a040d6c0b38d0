#pragma once

// Notes on the current student (SchuelerVermerke): records who created a note and who changed
// it last.

#include "students/schuelerabhaengigedaten.h"

class TSchuelerVermerk : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerVermerk(db::Query *query);

    void VorSpeichern() override;
};
