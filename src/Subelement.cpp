#include "Subelement.h"

#include "utils.h"

void Subelement::shuffle_topics() {
    ShuffleFirst(topic, topic.size());
}
