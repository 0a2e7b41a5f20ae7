#pragma once
// Sound: streams on RtAudio and the album-track player.
#include "ofBaseSoundInput.h"
#include "ofBaseSoundOutput.h"
#include "ofBaseSoundStream.h"
#include "ofSoundDevice.h"
#include "ofSoundStream.h"
#include "ofSoundPlayer.h"
