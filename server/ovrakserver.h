#pragma once

// ovrak-server: the HTTPS server on loopback with its data folder (TLS files, schema
// registry, SQLite school files).

#include <QString>
#include <memory>

namespace ovrak {

struct ServerConfig;
class SchemaRegistry;
class SchoolDatabases;
class LoginThrottle;

class OvrakServer
{
public:
    explicit OvrakServer(const ServerConfig &config);
    ~OvrakServer();
    OvrakServer(const OvrakServer &) = delete;
    OvrakServer &operator=(const OvrakServer &) = delete;

    // Makes the TLS files when missing, loads the registry, binds and starts serving in a
    // background thread. False with a message when any step fails.
    bool start(QString *error = nullptr);
    void stop();
    void wait(); // until stop() or a failure ends the listener

    int port() const;
    QString certificateFile() const;
    const ServerConfig &config() const;
    SchemaRegistry &registry();
    SchoolDatabases &databases();
    LoginThrottle &loginThrottle();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ovrak
