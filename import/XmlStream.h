#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>

typedef struct XML_ParserStruct* XML_Parser;

// XML read as it arrives, element by element, without building a tree: the
// memory it takes does not grow with the document, only with the nesting of
// its elements, which is limited. A document type declaration, which no
// Office part has and which could define entities that expand a little text
// into much, is refused.
class XmlStream {
public:
    // An element's attributes as the parser gives them: name, value, ..., null.
    using Attributes = const char**;
    using StartHandler = std::function<void(const char* name, Attributes attributes)>;
    using EndHandler = std::function<void(const char* name)>;
    using TextHandler = std::function<void(const char* text, std::size_t size)>;

    // Elements nested deeper than this are refused: real documents nest a few
    // dozen deep, and a limit keeps code that follows the nesting bounded.
    static constexpr int kDeepest = 256;

    // name is the part's name for messages. The handlers may throw; the
    // exception ends the reading and comes out of Feed or Finish.
    XmlStream(const std::string& name, StartHandler start, EndHandler end, TextHandler text);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Reads the next piece of the document. Throws std::runtime_error with a
    // one-line message when the XML is not well formed or nests too deep.
    void Feed(const char* data, std::size_t size);
    // Reads the end of the document; throws as Feed does.
    void Finish();

    // The value of the named attribute, or an empty text.
    static std::string Attribute(Attributes attributes, const char* name);

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int size);
    static void OnDoctype(void* self, const char*, const char*, const char*, int);
    void Parse(const char* data, std::size_t size, bool last);
    void Stop(std::exception_ptr error);

    std::string name;
    StartHandler start;
    EndHandler end;
    TextHandler text;
    XML_Parser parser;
    int depth = 0;
    std::exception_ptr failure;
};
