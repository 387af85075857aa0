/*
 * Wraps an Expat parser that is fed the document in pieces. Feed and Finish hand bytes to Parse,
 * and Expat calls the static On functions, which forward to the handlers given to the constructor.
 * A handler's exception cannot cross Expat's C frames, so Stop keeps it in failure and halts the
 * parser, and Parse rethrows it once XML_Parse has returned. depth counts open elements so that
 * deep nesting is refused, and any document type declaration stops the reading.
 */
#include "XmlStream.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <stdexcept>

XmlStream::XmlStream(const std::string& part_name, StartHandler start_handler,
                     EndHandler end_handler, TextHandler text_handler)
    : name(part_name), start(std::move(start_handler)), end(std::move(end_handler)),
      text(std::move(text_handler)), parser(XML_ParserCreate(nullptr)) {
    if (!parser)
        throw std::bad_alloc();
    // The callbacks find this stream through the user data; copying is deleted, so the pointer
    // stays valid for the parser's life.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
}

XmlStream::~XmlStream() {
    XML_ParserFree(parser);
}

void XmlStream::Feed(const char* data, std::size_t size) {
    // The parser takes an int length.
    while (size > 0) {
        // Example: 3,000,000,000 bytes go in as 1,073,741,823 twice, then 852,516,354.
        const std::size_t piece = std::min<std::size_t>(size, INT_MAX / 2);
        Parse(data, piece, false);
        data += piece;
        size -= piece;
    }
}

void XmlStream::Finish() {
    // An element still open at this point makes XML_Parse fail here rather than in Feed.
    Parse(nullptr, 0, true);
}

void XmlStream::Parse(const char* data, std::size_t size, bool last) {
    // Once a failure is kept, every later Feed or Finish throws it again.
    if (failure)
        std::rethrow_exception(failure);
    const XML_Status status = XML_Parse(parser, data, static_cast<int>(size), last);
    // This is checked before the status because a parser halted by Stop also reports an error, and
    // the kept exception is the one to throw.
    if (failure)
        std::rethrow_exception(failure);
    if (status != XML_STATUS_OK)
        throw std::runtime_error("damaged document: " + name + " is not valid XML (" +
                                 XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser)) + ")");
}

// Called from the parser: an exception must not pass through its C frames, so
// it is kept and thrown again once the parser has returned.
void XmlStream::Stop(std::exception_ptr error) {
    if (!failure)
        failure = error;
    // Not resumable: the stream cannot go on after a handler failed.
    XML_StopParser(parser, XML_FALSE);
}

void XmlStream::OnStart(void* self, const char* element, const char** attributes) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure)
        return;
    try {
        // depth is raised before the check, so the 257th nested element is refused; OnEnd lowers
        // it again.
        if (++stream.depth > kDeepest)
            throw std::runtime_error("damaged document: " + stream.name +
                                     " nests its elements more than " + std::to_string(kDeepest) +
                                     " deep");
        stream.start(element, attributes);
    } catch (...) {
        stream.Stop(std::current_exception());
    }
}

void XmlStream::OnEnd(void* self, const char* element) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure)
        return;
    try {
        --stream.depth;
        stream.end(element);
    } catch (...) {
        stream.Stop(std::current_exception());
    }
}

void XmlStream::OnText(void* self, const char* data, int size) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure || size <= 0)
        return;
    try {
        stream.text(data, static_cast<std::size_t>(size));
    } catch (...) {
        stream.Stop(std::current_exception());
    }
}

void XmlStream::OnDoctype(void* self, const char*, const char*, const char*, int) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    stream.Stop(std::make_exception_ptr(std::runtime_error(
        "damaged document: " + stream.name + " declares a document type, which no Word part has")));
}

std::string XmlStream::Attribute(Attributes attributes, const char* name) {
    // Attributes come as name, value pairs ended by a null, and the first match wins.
    for (const char** attribute = attributes; attribute && attribute[0]; attribute += 2)
        if (std::strcmp(attribute[0], name) == 0)
            return attribute[1];
    return std::string();
}
