#pragma once

// "Fächer aus vergangenem Abschnitt übernehmen": the subject rows (and warnings) of an earlier
// term into the current one for the selection. Embedded in the group window (panel layMain); the
// run button calls btnOKClick.

#include <QDialog>

#include "core/util/schooltypes.h"
#include "groups/grids/gruppenkontext.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace groups {

// The warnings of the students' sections of the source term set on the rows of the same subject
// and course kind (no kind: the rows without kind) of their sections of the target term.
TLaufErgebnis MahnungenUebernehmen(TGruppenAufruf &aufruf, int quelleSja, int zielSja);
// The school forms whose earlier section's assignments (SchuelerZuweisungen) set course kinds.
bool KursartenNachZuweisungSchulform(TSchulForm sf);
// For each assignment with a course kind, the target section's rows of that subject with another
// kind get the assignment's kind; `kursangabenLoeschen` also clears course, teachers and hours.
TLaufErgebnis KursartenNachZuweisung(TGruppenAufruf &aufruf, int quelleSja, int zielSja,
                                     bool kursangabenLoeschen);

class TFrm_GruppenFaecherHolen : public QDialog
{
    Q_OBJECT
public:
    TFrm_GruppenFaecherHolen(TGruppenKontext kontext, int vorigerAbschnitt, QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }

    QWidget *layMain;
    QComboBox *ledSchuljahrAlt;
    QCheckBox *chbxFaecherKopieren, *chbxKurseKopieren, *cbxKursartNichtUebernehmen, *chbxNurMahnungen,
        *chbxFaecherPruefen, *chbxKursFortschreibungsartIgnorieren, *chbxFaecherKopierenNurWennLeer;
    QPushButton *btnOK;

public slots:
    void btnOKClick();

private:
    TGruppenKontext m_k;
};

} // namespace groups
