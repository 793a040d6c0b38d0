#pragma once

// The font choice "Zeichensatz wählen": the installed fonts, each shown in its own face.

#include <QDialog>

class QListWidget;

namespace reports {

class TfrmZeichensatzWahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZeichensatzWahl(const QString &vorgabe, QWidget *parent = nullptr);
    QString Zeichensatz() const;
    void SetZeichensatz(const QString &name);
    QListWidget *Liste() const { return m_liste; }

private:
    QListWidget *m_liste;
};

// The chosen font name; empty when cancelled.
QString ZeichensatzWaehlen(QWidget *owner, const QString &vorgabe);

} // namespace reports
