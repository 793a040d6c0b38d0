#pragma once

// The remarks of the shown term ("Bemerkungen" beside the grades on the current-term page): the
// certificate remark of the term row and the remark texts of the term (social behaviour, learning
// development, absences, recommendation, support focus, promotion), primary and secondary sets.
// A changed memo is written when it loses the focus, as one post.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class QPlainTextEdit;

namespace mainwindow {

class TBemerkungenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TBemerkungenSeite(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // Writes the memo's text into its field and posts; false when refused or unchanged.
    bool MemoSpeichern(QPlainTextEdit *memo);
    QPlainTextEdit *Memo(const char *name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void anzeigen();
    bool schreibbar() const;
    QPointer<TSchuelerKartei> m_kartei;
    QWidget *m_pr = nullptr, *m_sek = nullptr;
};

// Adds the "Bemerkungen" tab to the term tabs; shows nothing itself.
class TBemerkungenTab : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TBemerkungenTab(QWidget *seite);
};

} // namespace mainwindow
