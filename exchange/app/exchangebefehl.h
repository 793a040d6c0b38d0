#pragma once

// The commands of tessil-exchange. Each command file registers itself with
// TESSIL_EXCHANGE_BEFEHL, so a new command needs no edit of a central list:
//
//   TESSIL_EXCHANGE_BEFEHL(QStringLiteral("ban"), BanHilfe, BanBefehl, false);
//
// The help is a function: it is asked only when the program lists its commands.
//
// A command that changes the school database is "schreibend": it runs in its own transaction and
// gets the --schreiben flag (without it, the run is a trial and rolls back).

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace db {
class Connection;
}

struct TExchangeBefehl
{
    QString name;
    std::function<QString()> hilfe;
    std::function<int(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus,
                      QTextStream &err)>
        ausfuehren;
    bool schreibend = false;
};

// True, for use at static initialisation; false for a name already taken.
bool ExchangeBefehlRegistrieren(TExchangeBefehl befehl);

#define TESSIL_EXCHANGE_BEFEHL_CAT2(a, b) a##b
#define TESSIL_EXCHANGE_BEFEHL_CAT(a, b) TESSIL_EXCHANGE_BEFEHL_CAT2(a, b)
#define TESSIL_EXCHANGE_BEFEHL(...)                                                                          \
    [[maybe_unused]] static const bool TESSIL_EXCHANGE_BEFEHL_CAT(tessilExchangeBefehl_, __COUNTER__) =     \
        ::ExchangeBefehlRegistrieren(TExchangeBefehl{__VA_ARGS__})
