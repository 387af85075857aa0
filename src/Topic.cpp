/*
 * Hands the topic's whole question list, at its full size, to ShuffleFirst.
 */
#include "Topic.h"

#include "utils.h"

void Topic::shuffle_questions() {
    ShuffleFirst(question, question.size());
}
