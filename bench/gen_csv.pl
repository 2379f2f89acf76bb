#!/usr/bin/perl
# Writes a delimited test file to stdout: RECORDS records of about 100 bytes, CR LF ends, some
# quoted fields holding commas and doubled quotes, some '&', a few bytes above 127.
# Usage: gen_csv.pl RECORDS [SEED]
use strict;
use warnings;

my ($records, $seed) = @ARGV;
die "usage: gen_csv.pl RECORDS [SEED]\n" unless defined $records && $records =~ /^\d+$/;
srand(defined $seed ? $seed : 42);
binmode STDOUT;

my @first = qw(Anna Ben Carla Dieter Emma Frank Greta Hugo Ines Jonas);
my @last  = qw(Meyer Schulz Wagner Becker Hoffmann Koch Richter Klein Wolf Neumann);
my @city  = qw(Springfield Riverton Lakeside Hillcrest Fairview Greenville Oakdale);
my @firm  = ('Acme & Sons', 'Baker Ltd', 'Cole & Partner', 'Delta Works', 'Evans Co');

my $buffer = '';
for my $n (1 .. $records) {
    my $name = $first[rand @first] . ' ' . $last[rand @last];
    $name = "\"$last[rand @last], $name \"\"Jr\"\"\"" if rand() < 0.2;
    my $city = $city[rand @city];
    $city .= "\xe9" if rand() < 0.02;
    my $note = rand() < 0.3 ? "\"note, $n\"" : 'none';
    my $line = join(',', $n, $name, $firm[rand @firm], int(rand 900) + 100 . ' Main Street',
                    $city, 'ST', sprintf('%05d', rand 99999), sprintf('555-%04d', rand 9999), $note);
    $line .= ',' . ('x' x (98 - length $line)) if length $line < 98;
    $buffer .= "$line\r\n";
    if (length $buffer > 1 << 20) {
        print $buffer;
        $buffer = '';
    }
}
print $buffer;
