/*
 * Plays the framework's sample buffers on the default audio output through Qt Multimedia, and
 * hands desktop event names to the sound theme. InstallSoundOutput registers three callbacks with
 * uWave: play, which creates the single TSoundPlayer on first use, stop, and the theme sound. Each
 * Play stops the previous sound, checks the device and the format, copies the samples into a byte
 * array the player owns, and streams that array through a QBuffer into a QAudioSink. Failures are
 * logged once per kind, at debug level.
 */
#include "framework/sound/uSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <cstring>
#include <memory>
#include <string>

#include "framework/messages/uLogger.h"
#include "framework/sound/uWave.h"
#include "platform/uOsSoundTheme.h"

namespace {

// A silent machine is normal (a server, a remote session): one debug line per kind of failure.
void LogOnce(bool& Logged, const std::string& Line) {
  if (Logged) return;
  Logged = true;
  LogAdd(Line, mlDebug);
}

// The samples as the device takes them: 24-bit samples widened to 32.
QByteArray DeviceSamples(const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size) {
  if (Format.wBitsPerSample != 24)
    return QByteArray(reinterpret_cast<const char*>(Samples), static_cast<qsizetype>(Size));
  // Three bytes per sample become four, with the sample in the upper three bytes above a zero
  // byte, so read as a little-endian 32-bit integer it is the sample times 256; a Size of 9 gives
  // 3 samples in 12 bytes, and a trailing part of a sample is dropped.
  QByteArray Wide(static_cast<qsizetype>(Size / 3 * 4), 0);
  for (std::size_t I = 0; I < Size / 3; ++I) std::memcpy(Wide.data() + 4 * I + 1, Samples + 3 * I, 3);
  return Wide;
}

QAudioFormat::SampleFormat SampleFormatOf(const TWaveFormat& Format) {
  // Float samples are taken as Float whatever their bit count; 24 and 32 bits both map to Int32
  // because DeviceSamples widens 24 bits to 32.
  if (Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return QAudioFormat::Float;
  switch (Format.wBitsPerSample) {
    case 8:
      return QAudioFormat::UInt8;
    case 16:
      return QAudioFormat::Int16;
    case 24:
    case 32:
      return QAudioFormat::Int32;
    default:
      return QAudioFormat::Unknown;
  }
}

// One sound at a time, played from its own copy of the samples.
class TSoundPlayer {
 public:
  void Play(const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size);
  void Stop();

 private:
  // The sink streams from FBuffer, which reads FBytes in place, so all three live from one Play to
  // the next Stop.
  std::unique_ptr<QAudioSink> FSink;
  std::unique_ptr<QBuffer> FBuffer;
  QByteArray FBytes;
  // One flag per kind of failure for LogOnce, so each kind is logged once in the player's life; a
  // new player after FreeSoundOutput logs again.
  bool FNoDeviceLogged = false;
  bool FFormatLogged = false;
  bool FFailureLogged = false;
};

void TSoundPlayer::Stop() {
  // The sink is stopped and freed before the buffer and the bytes it reads.
  if (FSink) FSink->stop();
  FSink.reset();
  FBuffer.reset();
  FBytes.clear();
}

void TSoundPlayer::Play(const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size) {
  // A new sound cuts off the one playing.
  Stop();
  const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
  if (Device.isNull()) return LogOnce(FNoDeviceLogged, "No sound device: sounds are not played.");
  QAudioFormat Wanted;
  Wanted.setSampleRate(static_cast<int>(Format.nSamplesPerSec));
  Wanted.setChannelCount(Format.nChannels);
  Wanted.setSampleFormat(SampleFormatOf(Format));
  if (!Device.isFormatSupported(Wanted))
    return LogOnce(FFormatLogged, "The sound device " + Device.description().toStdString() + " does not play " +
                                      std::to_string(Format.nChannels) + " channels of " +
                                      std::to_string(Format.wBitsPerSample) + " bits at " +
                                      std::to_string(Format.nSamplesPerSec) + " Hz.");
  // The samples are copied here, so the caller's buffer may go once Play returns.
  FBytes = DeviceSamples(Format, Samples, Size);
  FBuffer = std::make_unique<QBuffer>(&FBytes);
  FBuffer->open(QIODevice::ReadOnly);
  FSink = std::make_unique<QAudioSink>(Device, Wanted);
  FSink->start(FBuffer.get());
  // A sink that failed to start is released at once, so the next Play starts from nothing.
  if (FSink->error() != QAudio::NoError) {
    LogOnce(FFailureLogged, "The sound device " + Device.description().toStdString() + " could not be opened.");
    Stop();
  }
}

// Freed by FreeSoundOutput, before the application object goes.
TSoundPlayer* Player = nullptr;

void PlayThemeSound(const std::string& EventId) {
  // One log line for the whole run, shared by every failure of the sound theme.
  static bool Logged = false;
  const std::string Failure = os::PlayThemeSound(EventId);
  if (!Failure.empty()) LogOnce(Logged, "System sounds are not played: " + Failure + ".");
}

}  // namespace

void InstallSoundOutput() {
  static bool Installed = false;
  // Later calls return here, so the callbacks are installed once however many units call this.
  if (Installed) return;
  Installed = true;
  SetWaveOutput({[](const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size) {
                   // After FreeSoundOutput the pointer is null again, and the next sound makes a
                   // new player.
                   if (!Player) Player = new TSoundPlayer;
                   Player->Play(Format, Samples, Size);
                 },
                 [] {
                   if (Player) Player->Stop();
                 },
                 PlayThemeSound});
}

void FreeSoundOutput() {
  // Only the player goes; the callbacks stay with uWave and make a new player on demand.
  delete Player;
  Player = nullptr;
}
