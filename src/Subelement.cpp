#include "Subelement.h"

#include "utils.h"

void Subelement::shuffle_topics() {
    ShuffleFirst(topic, topic.size());
}

std::string Subelement::Title(const std::string& letter) const {
    const std::string designator = letter + number;
    // A heading without a title has its designator as its name.
    return name == designator ? name : designator + " " + name;
}
