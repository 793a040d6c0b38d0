#pragma once

// The card page "BK-Abschluss": the vocational final examination of the current student, laid out
// by his branch of study, with the page's exam commands.

#include <QHash>
#include <QPointer>
#include <map>

#include "mainwindow/card/bkabschlussbefehle.h"
#include "mainwindow/card/bkabschlusslayout.h"
#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace mainwindow {

class TBKAbschlussSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TBKAbschlussSeite(QWidget *seite);

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // Adapts the page to the current student: rights, actions, columns, panels, labels, boxes.
    void BKAbschlussSeiteAnpassen();
    // Shows a column under its title ("~" breaks it); an empty title hides it.
    void BKSpalteSetzen(int spalte, const QString &titel);
    void BKSpaltenAusblenden();

    TBKAbschlussBefehle &Befehle() { return m_befehle; }
    const TBKSeitenLayout &Layout() const { return m_layout; }
    QAction *Aktion(const QString &name) const;

    DataGrid *grdBKAbschl = nullptr;
    // the subject grid's box; its caption tells when grade input is locked
    QGroupBox *gbBKFaecher = nullptr;
    QComboBox *lcbxBKAbschluss = nullptr;

private:
    QWidget *panel(const char *name, const char *label, const QString &text, const char *feld, QWidget *box);
    QGroupBox *box(const char *name, const QString &titel);
    void werteZeigen();
    void spaltenAnordnen();
    void sperren(bool laeuft);
    void listeNeuLesen(qint64 id);
    void aktiveSeite();
    template <typename W> W *kind(const QString &name);

    TSchuelerKartei *m_kartei = nullptr;
    QPointer<QWidget> m_seite; // the card's page "tsBKAbschluss"
    QHash<QString, QPointer<QWidget>> m_kinder;
    TBKAbschlussBefehle m_befehle;
    TBKSeitenLayout m_layout;
    // Header widths by column title: measuring a title lays its text out, on every student change.
    QHash<QString, int> m_kopfBreiten;
    TBKRechte m_rechte;
    QToolBar *m_leiste = nullptr;
    QVBoxLayout *m_links = nullptr;
    QSplitter *spltBKA = nullptr;
    std::map<QString, QAction *> m_aktionen;
    std::map<QString, QGroupBox *> m_boxen;
    // value boxes by the field they show ("S." for the student row); two boxes show "Bestanden"
    std::multimap<QString, QLineEdit *> m_werte;
};

} // namespace mainwindow
