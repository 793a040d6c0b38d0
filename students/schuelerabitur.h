#pragma once

// The current student's one row of SchuelerAbitur: admission to the Abitur examination with its
// sums and counts, the examination result, the absences of the last year, the special learning
// achievement and the project-course topic. The object drives the stages of the Abitur
// computation (rebuild of the subject rows, admission, intermediate result, final result); the
// subject columns come from the subject object, the student-level decisions from the server's
// rule texts. A stage that meets a broken rule ends with a message naming the rule key and never
// leaves the row in edit with partial values.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "formula/variant.h"
#include "students/schuelerabhaengigedaten.h"

class TSchuelerAbiFaecher;

class TSchuelerAbitur : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerAbitur(db::Query *query);
    ~TSchuelerAbitur() override;

    // Opens the student's row (inserting an empty one when there is none) and loads the subject
    // rows; the regulation key is taken from the current student.
    void Lese_Daten(qint64 s_id) override;

    // --- stages; nothing when the regulation key is empty. False when the stage ended early.
    // `fortschritt` hears each stage done (steps of `von`).
    using Fortschritt = std::function<void(int schritt, int von)>;
    bool DatenAktualisieren(qint64 s_id, const QString &PrfOrdnung, bool inGruppe,
                            const Fortschritt &fortschritt = {});
    // Around a group run of DatenAktualisieren: keeps the run's statements prepared and the
    // grade-level catalogue read once until it goes out of scope.
    class Gruppenlauf
    {
    public:
        explicit Gruppenlauf(TSchuelerAbitur &abitur);
        ~Gruppenlauf();
        Gruppenlauf(const Gruppenlauf &) = delete;
        Gruppenlauf &operator=(const Gruppenlauf &) = delete;

    private:
        TSchuelerAbitur &m_abitur;
    };
    bool ZulassungBerechnen(qint64 s_id, const QString &PrfOrdnung);
    bool ZwischenstandBerechnen(qint64 s_id, const QString &PrfOrdnung);
    bool AbiErgebnisBerechnen(qint64 s_id, const QString &PrfOrdnung, bool mitbest);

    // --- resets
    bool DatenZuruecksetzen(bool mit_pjk);
    // With points (the user edited the current subject's exam result) they become its exam
    // result; without (the intermediate stage) the exam result stays.
    bool ZwischenstandZuruecksetzen(const QVariant &PrfPkt = QVariant());
    bool BLL_Zuruecksetzen(qint64 s_ID);

    // Absences of the last year (sections of the last stage that count).
    bool FehlStundenBerechnen(qint64 s_ID);
    // The subject rows and then the student's row.
    bool AlleZeilenLoeschen(qint64 schuelerID);
    // Adds or removes the subject row of the special learning achievement ("*B") or of the
    // Facharbeit subject, after the flag of the Abitur row.
    bool BLL_FAB_AEndern(const QString &Typ);

    // The rule sums and counts of the admission, read from the row.
    QVariant Wert(const QString &feld) const;
    // The message that ended the last stage (empty: none).
    const QString &Meldung() const { return m_meldung; }

    bool fShowMsg = true;
    QString fPrfOrdnung;
    QStringList slAbiJG; // kept for the subject object's callers; not used here
    TSchuelerAbiFaecher *fAbiFaecher = nullptr;

private:
    class Zeilenschutz;
    class StufenSchluessel;
    QString pruefOrdnungLesen(qint64 s_id) const;
    bool zeileSicherstellen(qint64 s_id);
    bool zuruecksetzen(qint64 sid, bool mit_pjk);
    qint64 schuelerDerZeile() const;
    void zeileNeuLesen();
    void faecherNeuLesen(qint64 schuelerID);
    bool stufeBeenden(const QString &meldung);
    void fertig();
    // The rule text of the first row of family, regulation and key whose group is given (empty:
    // any group) into the rule buffer and the parser; false when there is none.
    bool regelLaden(const QString &familie, const QString &gruppe, const QString &krz);
    bool sqlRegel(const QString &familie, const QString &gruppe, const QString &krz, qint64 schuelerID,
                  double &wert);
    bool formelRegel(const QString &familie, const QString &gruppe, const QString &krz,
                     const std::vector<formula::Variant> &argumente, double &wert);
    bool ausfuehren(const QString &sql, const QVariantList &werte);

    QString m_meldung;
    bool m_stufenSchluessel = false;
};
