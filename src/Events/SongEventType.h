#pragma once
// The kinds of timeline event. The numbers are what SongEvent::type stores; "events.xml" names
// them "lyric", "cameraShot", "scene" and "event".
enum class SongEventType : int { Unknown = -1, Lyric = 0, CameraShot = 1, SceneSwitch = 2, Named = 3 };
