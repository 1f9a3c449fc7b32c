#pragma once

#include "devservice/DevService.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace devservice {

// Decodes the two request bodies the program sends: URL-encoded forms and multipart
// form data. Both keep the order of the fields, which the tests check.
class FormDecoder
{
public:
    // "a=1&b=%ED%95%9C" -> fields in order; "+" is a blank; values are UTF-8.
    static QList<QPair<QString, QString>> DecodeUrlEncoded(const QByteArray& body);
    // The boundary parameter of a multipart content type; empty when there is none.
    static QByteArray Boundary(const QByteArray& contentType);
    // Parts in order; false when the body is not well-formed multipart data.
    static bool DecodeMultipart(const QByteArray& body, const QByteArray& boundary, QList<RecordedPart>& parts);
};

} // namespace devservice
