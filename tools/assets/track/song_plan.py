"""The plan of "Emberlit": tempo, sections, lyrics and the timeline events.

Shared by make_track.py (which speaks the lyric words where their events fire) and
make_timeline.py (which writes events.xml and words.svg).

Event times are song times as the program counts them: the play position times the
measured duration, which is 2 x the whole seconds at the middle of the track. The track
is an even number of whole seconds long, so the measured duration is its true length
and a song time T is heard at play time T.
"""

TRACK_SECONDS = 228
# The program's own measurement of the length; any other length would make song time run
# behind or ahead of the music.
MEASURED_SECONDS = 2 * int(TRACK_SECONDS / 2)
assert MEASURED_SECONDS == TRACK_SECONDS
BPM = 96.0
BEAT = 60.0 / BPM  # 0.625 s
BAR = 4 * BEAT     # 2.5 s


# Sections in bars: (first bar, bar after the last, name).
SECTIONS = [
    (0, 8, 'intro'),        # 0-20 s: pads, a quiet arp, a half-time kick from 2.5 s, hats from bar 4
    (8, 24, 'verse'),       # 20-60 s: kick, bass, claps, hats
    (24, 32, 'chorus'),     # 60-80 s: stabs and open hats on top
    (32, 34, 'breakdown'),  # 80-85 s: pads and voice, no kick
    (34, 36, 'pause'),      # 85-90 s: near silence, a rising hiss (beat break at 90 s)
    (36, 48, 'verse'),      # 90-120 s
    (48, 64, 'chorus'),     # 120-160 s: the head scene
    (64, 70, 'breakdown'),  # 160-175 s: no kick (beat break at 175 s)
    (70, 86, 'chorus'),     # 175-215 s
    (86, 92, 'outro'),      # 215-228 s: pads fade out
]

# The intro's half-time kick starts here (2.5 s): dogs arrive on low beats, so the show starts
# with the first bar after the pads' entry rather than with the verse.
INTRO_KICK_BAR = 1

# Beats on which everything stops for one beat: level drops for amplitude events.
STOP_BEATS = [95, 191, 239, 319]  # last beats of bars 23, 47, 59 and 79

# Chord roots per bar in a four-bar cycle (A minor: Am, F, Dm, E), as MIDI notes.
CHORDS = [
    [57, 60, 64],  # A3 C4 E4
    [53, 57, 60],  # F3 A3 C4
    [50, 53, 57],  # D3 F3 A3
    [52, 56, 59],  # E3 G#3 B3
]
BASS_ROOTS = [33, 29, 26, 28]  # A1, F1, D1, E1

# Lyric words: (song time, word, x offset). Each word is one words.svg group.
LYRICS = [
    (22.5, 'ember', 0.0), (27.5, 'glow', -3.0), (32.5, 'drift', 3.0), (37.5, 'smoke', 0.0),
    (42.5, 'night', -2.0), (47.5, 'warm', 2.0), (52.5, 'spark', 0.0), (57.5, 'fade', -3.0),
    (81.25, 'burn', 0.0), (83.75, 'coal', 2.5),
    (92.5, 'ember', 2.0), (97.5, 'glow', 0.0), (102.5, 'drift', -2.0), (107.5, 'burn', 3.0),
    (112.5, 'coal', 0.0), (116.25, 'spark', -2.5),
]
WORDS = ['ember', 'glow', 'drift', 'smoke', 'night', 'warm', 'spark', 'fade', 'burn', 'coal']

# The song's word, spoken when the brain spells it.
SONG_WORD_TIME = 215.0

SCENE_SWITCH_TIME = 120.0

# Camera shots: (song time, shot, camera offset, look-at offset, lerp or None).
# The head sits about 260 units ahead of the camera and 90 below it when its scene
# starts, its face about 90 units above its origin: offsets are from the head's origin.
CAMERA_SHOTS = [
    (10.0, 2, None, None, None),
    (20.0, 1, None, None, None),
    (30.0, 0, None, None, None),
    (40.0, 1, None, None, None),
    (50.0, 3, None, None, None),
    (60.0, 1, None, None, None),
    (70.0, 2, None, None, None),
    (80.0, 0, None, None, None),
    (90.0, 1, None, None, None),
    (100.0, 3, None, None, None),
    (110.0, 1, None, None, None),
    (120.5, 5, (0, 90, -260), (0, 90, 0), 0.03),
    (130.0, 4, (-120, 110, -220), (0, 95, 0), 0.02),
    (140.0, 4, (0, 100, -170), (0, 100, 0), 0.02),
    (150.0, 4, (140, 60, -230), (0, 100, 0), 0.02),
    (160.0, 4, (0, 180, -320), (0, 110, 0), 0.01),
    (175.0, 5, (0, 95, -200), (0, 100, 0), 0.05),
    (185.0, 4, (-90, 70, -190), (0, 110, 0), None),
    (195.0, 4, (90, 130, -210), (0, 100, 0), 0.02),
    (205.0, 4, (0, 40, -240), (0, 120, 0), 0.02),
    (215.0, 4, (0, 120, -300), (0, 120, 0), 0.01),
]

# Named events of the head scene: (song time, label, label2, value).
NAMED_EVENTS = [
    (120.5, 'bone_enable_jaw', 'axis_y', 0.6),
    (121.25, 'bone_enable_left_eye', 'axis_y', 1.0),
    (121.25, 'bone_enable_right_eye', 'axis_y', 1.0),
    (122.5, 'bone_enable_neck', 'axis_y', 0.5),
    (125.0, 'bone_enable_neck', 'axis_z', 0.4),
    (125.0, 'bone_enable_jaw', 'axis_z', 0.3),
    (130.0, 'head_enable_line_mesh', None, 0.0),
    (135.0, 'popEye', None, 0.0),
    (145.0, 'popEye', None, 0.0),
    (150.0, 'brain_node_length', None, 15.0),
    (160.0, 'bone_disable_neck', 'axis_y', 0.2),
    (162.5, 'break_apart', None, 0.1),
    (165.0, 'brain_node_activate', None, 0.0),
    (175.0, 'bone_enable_neck', 'axis_y', 1.0),
    (177.5, 'break_apart', None, 0.2),
    (185.0, 'brain_node_length', None, 35.0),
    (190.0, 'break_apart', None, 0.3),
    (200.0, 'break_apart', None, 0.4),
    (215.0, 'brain_emberlit_activate', None, 0.0),
    (222.0, 'brain_buttons_activate', None, 0.0),
]


def section_of_bar(bar):
    for first, end, name in SECTIONS:
        if first <= bar < end:
            return name
    return 'outro'
