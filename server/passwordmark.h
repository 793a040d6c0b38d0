#pragma once

// A password that someone else set (a new account, an administrator's reset) is marked: its
// holder must set an own one at the next sign-in. The holder's own change clears the mark.

namespace ovrak {

// The value of Credentials.KennwortAendern for a password set by someone else or by the holder.
constexpr int passwordMark(bool setBySomeoneElse)
{
    return setBySomeoneElse ? 1 : 0;
}

} // namespace ovrak
