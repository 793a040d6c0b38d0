#pragma once

// Bytes to Base64 text and back (photographs and the school logo are kept as Base64
// text in the database). Callers fill SourceStream(), call Encode()/Decode(), read
// DestinationStream() and call Reset(). One shared instance lives from start-up to
// shut-down (createShared/destroyShared).

#include <QString>
#include <memory>

class QBuffer;

class TBase64Converter
{
public:
    TBase64Converter();
    ~TBase64Converter();
    TBase64Converter(const TBase64Converter &) = delete;
    TBase64Converter &operator=(const TBase64Converter &) = delete;

    QBuffer &SourceStream() const;
    QBuffer &DestinationStream() const;

    // MIME form: lines of 76 characters separated by CR LF.
    bool Encode();
    bool EncodeFile(const QString &fileName);
    bool Decode();
    void Reset();

    static void createShared();
    static void destroyShared();
    static TBase64Converter *shared();

private:
    std::unique_ptr<QBuffer> FSourceStream;
    std::unique_ptr<QBuffer> FDestStream;
};
