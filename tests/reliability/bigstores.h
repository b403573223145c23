#pragma once

#include "records/speechdictionary.h"

// A full store, 32767 records with long texts, for saves that are killed
// half-way. Two generations share their keys and differ in every text.
records::SpeechDictionary bigStore(int generation);
